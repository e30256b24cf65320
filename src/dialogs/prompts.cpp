#include "dialogs/prompts.h"

#include <string>
#include <string_view>

#include "services/fixed_string.h"
#include "services/screen/field_builders.h"
#include "services/screen/fields.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::dialogs {
namespace {

using screen::Attr;

constexpr Attr kBoxColour = 0x4F;     // white on red
constexpr Attr kAnswerColour = 0x4E;  // yellow on red
constexpr Attr kHiddenColour = 0x44;  // red on red: the entries cannot be seen
constexpr Attr kShadowColour = 0x07;

// What tells one prompt from the other. Columns are those of the window.
struct PromptSpec {
  int top, left;  // the window's place on the screen
  std::string_view question;
  int question_col;
  int answer_col;
  int yes_col, no_col;  // the hidden entries
};

constexpr PromptSpec kExitPrompt{11, 23, "Exit Program?", 10, 25, 28, 31};
constexpr PromptSpec kDeletePrompt{10, 23, "Delete This Record?", 7, 28, 31, 34};

// A box of 3 rows and 36 columns with a drop shadow one row below and one column
// right, over what the window covers.
constexpr int kRows = 4, kCols = 37;

screen::ScreenDef prompt_screen(const PromptSpec& p, Str<3>& answer) {
  screen::ScreenDef def{p.top, p.left, kRows, kCols, kBoxColour, true, {}, {}};
  def.items = {
      screen::Box{1, 1, kRows - 1, kCols - 1, kBoxColour},
      screen::Text{2, p.question_col, std::string(p.question), kBoxColour},
      screen::Shadow{kRows, 2, 1, kCols - 1, kShadowColour, true},
      screen::Shadow{2, kCols, kRows - 1, 1, kShadowColour, true},
  };
  def.fields = {screen::menu_field(2, p.answer_col, 3, screen::var(answer), {{2, p.no_col, "No"}, {2, p.yes_col, "Yes"}},
                                   {.entry_attr = kHiddenColour,
                                    .bar_attr = kHiddenColour,
                                    .attr = kAnswerColour,
                                    .edit_attr = kAnswerColour})};
  return def;
}

// The two corners the box and its offset shadow leave free keep what lies under
// the window, as if the window had no cells there.
void uncover(screen::Window& w, int row, int col) {
  const screen::Cell under = w.under(row, col);
  w.show(row, col, std::string(1, char(under.ch)), under.attr);
}

uint8_t ask_yes_no(const PromptSpec& p) {
  Str<3> answer;
  answer = "No";
  screen::Screen prompt(prompt_screen(p, answer));
  uncover(prompt.window(), 1, kCols);
  uncover(prompt.window(), kRows, 1);
  screen::beep();
  screen::alert_clear();
  screen::alert(key::Esc);
  prompt.select(1);
  prompt.accept();
  uint8_t result = 1;
  if (answer.trimmed() == "No" || screen::keycode() == key::Esc) result = 0;
  return result;
}

}  // namespace

uint8_t EXITYN() { return ask_yes_no(kExitPrompt); }
uint8_t DELETEYN() { return ask_yes_no(kDeletePrompt); }

}  // namespace kel::dialogs
