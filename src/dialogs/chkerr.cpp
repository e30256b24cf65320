/*
 * Stops the program when the last file operation left an error. The error is copied out, logged,
 * drawn in a red box under a block-letter banner, and held there until a key is pressed. The box
 * is first described as plain data, its height set by the extra lines handed in: the server's
 * words and, if the log line was lost, the reason.
 */
#include "dialogs/chkerr.h"

#include <string>
#include <vector>

#include "services/fixed_string.h"
#include "services/program.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/screen/fields.h"
#include "services/screen/keyboard.h"
#include "dialogs/error_log.h"
#include "dialogs/server_words.h"

namespace kel::dialogs {
namespace {

using screen::Attr;

constexpr Attr kBoxColour = 0x4F;     // white on red
constexpr Attr kFrameColour = 0x4B;   // light cyan on red
constexpr Attr kBannerColour = 0x4E;  // yellow on red
constexpr size_t kSavedTextWidth = 32;
constexpr size_t kLocationWidth = 40;
constexpr int kBeeps = 3;
// Text starts at column 3, so 56 characters end at column 58 and leave column 59 blank before the
// frame at 60.
constexpr size_t kWordsWidth = 56;
constexpr size_t kMostWordLines = 3;

// The banner, one glyph per letter: '#' a full block, '^' an upper half block.
constexpr const char* kGlyphs[][5] = {
    {"########", "##      ", "########", "      ##", "########"},  // S
    {"########", "   ##   ", "   ##   ", "   ##   ", "   ##   "},  // T
    {"########", "##    ##", "##    ##", "##    ##", "########"},  // O
    {"########", "##    ##", "########", "##      ", "##      "},  // P
    {"###", "###", "###", "   ", "^^^"},                              // !
};
constexpr int kBannerRow = 3;
constexpr int kBannerCol = 10;
constexpr int kGlyphGap = 2;

// Joins the same row of every glyph: four of 8 characters, one of 3 and four gaps of 2 make 43
// columns. The bytes put out are the PC character codes of the blocks.
std::string banner_row(int row) {
  std::string out;
  for (const auto& glyph : kGlyphs) {
    if (!out.empty()) out.append(kGlyphGap, ' ');
    for (const char* c = glyph[row]; *c; ++c)
      out += *c == '#' ? '\xDB' : *c == '^' ? '\xDF' : ' ';
  }
  return out;
}

// With the server's words the box grows by their lines, shown between the box
// with the error and the last line.
screen::ScreenDef error_box(std::string_view text, std::string_view location, const std::vector<std::string>& words) {
  // Without words the box has 19 rows and its last line is on 18. Two lines of words make 21 rows:
  // they take 17 and 18, row 19 stays blank and the last line moves to 20.
  const int rows = 19 + int(words.size());
  screen::ScreenDef def{4, 11, rows, 60, kBoxColour, false, {}, {}};
  def.items.push_back(screen::Box{1, 1, rows, 60, kFrameColour, screen::BoxStyle::Double});
  for (int r = 0; r < 5; ++r)
    def.items.push_back(screen::Text{kBannerRow + r, kBannerCol, banner_row(r), kBannerColour});
  def.items.push_back(
      screen::Text{10, 7, "An unexpected error has occurred.  Write down the", kBoxColour});
  def.items.push_back(
      screen::Text{11, 8, "information contained in the box below and call", kBoxColour});
  def.items.push_back(
      screen::Text{12, 6, "the support telephone number listed in your manual.", kBoxColour});
  def.items.push_back(screen::Box{13, 9, 4, 44, kBoxColour});
  def.items.push_back(screen::Text{14, 11, center(text, 40), kBoxColour});
  def.items.push_back(screen::Text{15, 11, center(location, 40), kBoxColour});
  for (size_t i = 0; i < words.size(); ++i)
    def.items.push_back(screen::Text{17 + int(i), 3, center(words[i], kWordsWidth), kBoxColour});
  def.items.push_back(screen::Text{rows - 1, 17, "Press any key to exit to DOS", kBannerColour});
  return def;
}

}  // namespace

void CHKERR(std::string_view location) {
  const int code = records::errorcode();
  if (code == 0) return;  // the common case: callers check after every read
  // Copied before the log is written, because append_error_log changes the error state even when
  // it succeeds.
  const std::string text = pad(records::error(), kSavedTextWidth);
  const std::string place = pad(location, kLocationWidth);
  const std::string server = records::server_message();

  const std::string unlogged = append_error_log(code, text, place, server);
  std::vector<std::string> words = server_words(kWordsWidth, kMostWordLines);
  // Empty means the line was logged. A reason is cut to one line, not wrapped, to stay inside the
  // frame.
  if (!unlogged.empty()) words.push_back(unlogged.substr(0, kWordsWidth));

  screen::Screen box(error_box(text, place, words));
  for (int i = 0; i < kBeeps; ++i) screen::beep();
  screen::ask();
  end_program(1);
}

}  // namespace kel::dialogs
