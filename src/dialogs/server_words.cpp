/*
 * Breaks the server's message into screen lines at blanks, splitting a word longer than a line.
 * Conversion to CP437 comes first, so that widths count one byte per character.
 */
#include "dialogs/server_words.h"

#include <string_view>

#include "services/fixed_string.h"
#include "services/records/database_setting.h"
#include "services/records/text_codec.h"

namespace kel::dialogs {

std::vector<std::string> server_words(size_t width, size_t most) {
  const std::string utf8 = records::server_message();
  std::string words(utf8.size(), ' ');
  words.resize(records::text_codec::to_cp437(utf8, words.data(), words.size()));
  std::vector<std::string> lines;
  std::string_view rest = trim(words);
  while (!rest.empty() && lines.size() < most) {
    // The last line allowed gives up three places for the dots, so width must be at least 3.
    if (lines.size() + 1 == most && rest.size() > width) {
      lines.emplace_back(std::string(rtrim(rest.substr(0, width - 3))) + "...");
      break;
    }
    // The search includes index width itself, so words that fill the line exactly before a blank
    // stay whole.
    size_t cut = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(rtrim(rest.substr(0, cut)));
    rest = trim(rest.substr(cut));
  }
  return lines;
}

}  // namespace kel::dialogs
