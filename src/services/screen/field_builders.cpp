/*
 * Makes the FieldDef for each kind of screen field. Each builder starts from at(), which sets kind
 * and position, and whatever a builder does not set keeps FieldDef's default. Text, number and
 * date fields all go through entry() and differ in the variable and the picture they hand it.
 */
#include "services/screen/field_builders.h"

#include <string>
#include <utility>

namespace kel::screen {
namespace {

FieldDef at(FieldKind kind, int row, int col) {
  FieldDef f;
  f.kind = kind;
  f.row = row;
  f.col = col;
  return f;
}

FieldDef entry(int row, int col, Var var, Picture picture, EntryOptions options) {
  FieldDef f = at(FieldKind::Entry, row, col);
  f.picture = picture;
  f.var = std::move(var);
  f.attr = options.attr;
  f.edit_attr = options.edit_attr;
  f.required = options.required;
  f.upper = options.upper;
  f.range = options.range;
  return f;
}

}  // namespace

FieldDef hot_field(int row, int col) { return at(FieldKind::Hot, row, col); }

FieldDef pass_through_field(int row, int col) {
  FieldDef f = at(FieldKind::PassThrough, row, col);
  f.invisible = true;
  return f;
}

FieldDef entry_field(int row, int col, TextVar var, EntryOptions options) {
  // The variable is copied, not moved, as the same call reads var.width and the order in which
  // arguments are evaluated is unspecified.
  return entry(row, col, var, Picture::string(var.width), options);
}

FieldDef number_field(int row, int col, NumberVar var, Picture picture, EntryOptions options) {
  return entry(row, col, std::move(var), picture, options);
}

FieldDef date_field(int row, int col, NumberVar var, EntryOptions options) {
  return entry(row, col, std::move(var), Picture::date(), options);
}

FieldDef pause_field(int row, int col, std::string_view prompt, int prompt_attr) {
  FieldDef f = at(FieldKind::Pause, row, col);
  // Copied into the field, so the caller's prompt text need not outlive this call.
  f.prompt = std::string(prompt);
  f.prompt_attr = prompt_attr;
  return f;
}

FieldDef menu_field(int row, int col, int width, TextVar var, std::vector<MenuEntry> entries, MenuOptions options) {
  FieldDef f = at(FieldKind::Menu, row, col);
  // The width comes from the argument, not from var.width as in entry_field(), so the two may
  // differ.
  f.picture = Picture::string(width);
  f.var = var;
  f.entries = std::move(entries);
  f.entry_attr = options.entry_attr;
  f.bar_attr = options.bar_attr;
  f.attr = options.attr;
  f.edit_attr = options.edit_attr;
  f.choose_at_once = options.choose_at_once;
  f.invisible = options.invisible;
  return f;
}

FieldDef point_field(int row, int col) { return at(FieldKind::Point, row, col); }

}  // namespace kel::screen
