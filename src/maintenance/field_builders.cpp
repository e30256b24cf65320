#include "maintenance/field_builders.h"

#include <string>

namespace kel::maintenance {
namespace {

constexpr screen::Attr kValueColour = 0x1F;  // white on blue
constexpr screen::Attr kTitleColour = 0x1E;  // yellow on blue

}  // namespace

screen::FieldDef hot_field(int row, int col) {
  screen::FieldDef f;
  f.kind = screen::FieldKind::Hot;
  f.row = row;
  f.col = col;
  return f;
}

screen::FieldDef entry_field(int row, int col, screen::TextVar var, EntryOptions options) {
  screen::FieldDef f;
  f.kind = screen::FieldKind::Entry;
  f.row = row;
  f.col = col;
  f.picture = screen::Picture::string(var.width);
  f.var = var;
  f.attr = kValueColour;
  f.required = options.required;
  f.upper = options.upper;
  return f;
}

screen::FieldDef pause_field(int row, int col, std::string_view prompt, int prompt_attr) {
  screen::FieldDef f;
  f.kind = screen::FieldKind::Pause;
  f.row = row;
  f.col = col;
  f.prompt = std::string(prompt);
  f.prompt_attr = prompt_attr;
  return f;
}

void add_title(screen::ScreenDef& def, int row, int col, std::string_view title) {
  // The form's top row lies on the selection screen's frame: a line across the whole
  // row keeps that frame whole under the form's own title.
  def.items.push_back(screen::Line{row, 1, def.cols});
  def.items.push_back(screen::Text{row, col, std::string(title), kTitleColour});
}

}  // namespace kel::maintenance
