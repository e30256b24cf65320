#include "maintenance/form_frame.h"

#include <string>

#include "services/screen/field_builders.h"

namespace kel::maintenance {
namespace {

constexpr screen::Attr kTitleColour = 0x1E;  // yellow on blue
constexpr std::string_view kAcceptPrompt = "Press <Enter> to Accept - <Esc> to Edit";

}  // namespace

FormSpec form_frame(const FormFrame& frame) {
  FormSpec spec{};
  spec.file = frame.file;
  spec.screen = frame.window;
  std::vector<screen::FieldDef>& fields = spec.screen.fields;
  fields = {screen::hot_field(frame.first.row, frame.first.col)};
  fields.insert(fields.end(), frame.fields.begin(), frame.fields.end());
  if (frame.prompt) {
    fields.push_back(screen::pause_field(frame.prompt->row, frame.prompt->col, kAcceptPrompt, kPromptColour));
    spec.pause_field = int(fields.size());
  }
  // The write-now field also stops ACCEPT when Up backs into it from the end of an
  // inquiry, as Esc does: an inquiry then closes, and never backs up through the
  // pause before it into the entry fields.
  fields.push_back(screen::pass_through_field(frame.end.row, frame.end.col));
  spec.write_field = int(fields.size());
  fields.push_back(screen::pause_field(frame.end.row, frame.end.col, "", kPromptColour));
  spec.inquiry_field = int(fields.size());

  spec.message_row = frame.message.row;
  spec.message_col = frame.message.col;
  if (frame.hint) {
    spec.hint_row = frame.hint->row;
    spec.hint_col = frame.hint->col;
  }
  spec.key_field = frame.key_field;
  spec.duplicate_keys = frame.duplicate_keys;
  return spec;
}

void add_title(screen::ScreenDef& def, int row, int col, std::string_view title) {
  // The form's top row lies on the selection screen's frame: a line across the whole
  // row keeps that frame whole under the form's own title.
  def.items.push_back(screen::Line{row, 1, def.cols});
  def.items.push_back(screen::Text{row, col, std::string(title), kTitleColour});
}

}  // namespace kel::maintenance
