/*
 * Carries values both ways between a field's variable and the text on the screen. On the way out,
 * the number or the bytes are read from the variable, formatted by the picture and padded to the
 * held width. On the way back, typed text is parsed and checked first, and the resulting text and
 * number are stored in a separate step. Refused text therefore leaves the variable untouched.
 */
#include "services/screen/field_value.h"

#include <algorithm>

#include "services/calendar.h"
#include "services/values.h"

namespace kel::screen {
namespace {

// A field with no number variable, or one without a getter, counts as 0.
int64_t number_of(const Var& var) {
  if (const auto* n = std::get_if<NumberVar>(&var)) return n->get ? n->get() : 0;
  return 0;
}

std::string text_var(const TextVar& t) { return std::string(t.data, size_t(t.width)); }

}  // namespace

// Both lambdas hold a reference to n, so n must outlive every field built over it.
NumberVar var(Short& n) {
  return {[&n] { return int64_t(n.get()); }, [&n](int64_t v) { n.set(int16_t(v)); }};
}
NumberVar var(Long& n) {
  return {[&n] { return int64_t(n.get()); }, [&n](int64_t v) { n.set(int32_t(v)); }};
}

// Pads on the left but never cuts: 1234 with a comma in width 6 gives " 1,234", while in width 4
// it comes back five characters long. normalise relies on that excess length to refuse the value.
std::string format_number(int64_t value, const Picture& picture) {
  if (value == 0 && picture.blank_zero) return std::string(size_t(std::max(picture.width, 0)), ' ');
  std::string text = number_text(value, picture.decimals, picture.comma);
  if (int(text.size()) < picture.width) text.insert(0, size_t(picture.width) - text.size(), ' ');
  return text;
}

int shown_width(const FieldDef& def) {
  if (def.picture.kind != Picture::None) return def.picture.width;
  if (const auto* t = std::get_if<TextVar>(&def.var)) return t->width;
  return 0;
}

// A 30-byte text variable under a String picture of width 10 holds 30 characters and shows 10;
// Number and Date pictures hold just what they show.
int held_width(const FieldDef& def) {
  if (def.picture.kind == Picture::String || def.picture.kind == Picture::None)
    if (const auto* t = std::get_if<TextVar>(&def.var)) return t->width;
  return shown_width(def);
}

std::string text_of_variable(const FieldDef& def) {
  switch (def.picture.kind) {
    case Picture::Number:
      return pad(format_number(number_of(def.var), def.picture), size_t(held_width(def)));
    case Picture::Date:
      return pad(format_mmddyy(int32_t(number_of(def.var))), size_t(held_width(def)));
    case Picture::String:
    case Picture::None:
      break;
  }
  if (const auto* t = std::get_if<TextVar>(&def.var)) return text_var(*t);
  return std::string(size_t(held_width(def)), ' ');
}

// Blanks taken from the front are added at the end, so "   42" becomes "42   " and the length
// stays the same.
std::string editable(const FieldDef& def, std::string_view shown) {
  if (def.picture.kind == Picture::Number || def.picture.kind == Picture::Date) {
    const size_t first = shown.find_first_not_of(' ');
    return pad(first == std::string_view::npos ? "" : shown.substr(first), shown.size());
  }
  return std::string(shown);
}

Value value_of_variable(const FieldDef& def) {
  const bool numeric = def.picture.kind == Picture::Number || def.picture.kind == Picture::Date;
  return {text_of_variable(def), numeric ? number_of(def.var) : 0};
}

std::optional<Value> normalise(const FieldDef& def, std::string_view text) {
  const size_t width = size_t(held_width(def));
  switch (def.picture.kind) {
    case Picture::Number: {
      const auto value = parse_number(text);
      if (!value) return std::nullopt;
      // Both bounds are accepted: a range of 1 to 12 takes 1 and 12 and refuses 0 and 13.
      if (def.range && (*value < def.range->low || *value > def.range->high)) return std::nullopt;
      // A value its picture cannot show would be stored while showing cut, and no
      // report could print it: it does not fit, as an impossible date does not.
      std::string shown = format_number(*value, def.picture);
      if (int(shown.size()) > def.picture.width) return std::nullopt;
      return Value{pad(shown, width), *value};
    }
    case Picture::Date: {
      const auto day = parse_mmddyy(rtrim(text));
      if (!day) return std::nullopt;
      return Value{pad(format_mmddyy(*day), width), *day};
    }
    case Picture::String:
    case Picture::None:
      break;
  }
  return Value{pad(text, width)};
}

// The variable's type, not the picture, decides whether the text or the number is stored.
void store(FieldDef& def, const Value& value) {
  if (std::get_if<TextVar>(&def.var)) {
    store_text(def, value.text);
  } else if (auto* n = std::get_if<NumberVar>(&def.var)) {
    if (n->set) n->set(value.number);
  }
}

void store_text(FieldDef& def, std::string_view text) {
  if (auto* t = std::get_if<TextVar>(&def.var)) {
    const std::string padded = pad(text, size_t(t->width));
    // The copy runs for the padded text's length and adds no terminator, so that length must not
    // exceed t->width.
    std::copy(padded.begin(), padded.end(), t->data);
  }
}

void clear_variable(FieldDef& def) {
  if (auto* t = std::get_if<TextVar>(&def.var)) {
    std::fill(t->data, t->data + t->width, ' ');
  } else if (auto* n = std::get_if<NumberVar>(&def.var)) {
    if (n->set) n->set(0);
  }
}

}  // namespace kel::screen
