#include "dialogs/error_log.h"

#include <cstdio>

#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/records/text_codec.h"
#include "services/records/text_file.h"

namespace kel::dialogs {
namespace {

constexpr size_t kTextWidth = 32;
constexpr size_t kLocationWidth = 40;

std::string time_of_day(const Clock& clock) {
  // The old clock counted the first minute of the day as the last of the day before.
  const int hour = clock.hour == 0 && clock.minute == 0 ? 24 : clock.hour;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, clock.minute);
  return buf;
}

}  // namespace

std::string error_log_line(const Clock& clock, int code, std::string_view text,
                           std::string_view location, std::string_view server_words) {
  std::string line = format_yymmdd(clock.day) + time_of_day(clock);
  line += char(code & 0xFF);
  line += char((code >> 8) & 0xFF);
  line += pad(text, kTextWidth);
  line += pad(location, kLocationWidth);
  std::string words(server_words.size(), ' ');
  line.append(words.data(), records::text_codec::to_cp437(server_words, words.data(), words.size()));
  return std::string(rtrim(line));
}

void append_error_log(int code, std::string_view text, std::string_view location,
                      std::string_view server_words) {
  records::TextFile log{std::string(kErrorLogName)};
  log.open();
  // Only a log that does not exist yet is created: one that exists but cannot be
  // opened would be truncated by CREATE, and the log keeps every line it was given.
  if (records::errorcode() == records::kFileNotFound) log.create();
  if (!records::error().empty()) return;
  log.add(error_log_line(now(), code, text, location, server_words));
  log.close();
}

}  // namespace kel::dialogs
