/*
 * Applies one key to a blank-padded field and tells whether it was taken. Each edit keeps the text
 * at its width: inserting drops a blank from the end, deleting adds one there.
 */
#include "services/screen/entry_editor.h"

#include "services/screen/keys.h"

namespace kel::screen {
namespace {

int text_end(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? 0 : int(last) + 1;
}

EditOutcome type_char(EditBuffer& b, char ch) {
  const int width = int(b.text.size());
  if (b.upper && ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  // This also covers a field of width 0, on which back() below would be undefined.
  if (b.pos >= width) return EditOutcome::Refused;
  if (b.insert) {
    // Inserting pushes the rest right; only a blank may fall off the end.
    if (b.text.back() != ' ') return EditOutcome::Refused;
    b.text.pop_back();
    // With the cursor at 1 in "AB  ", typing X gives "AXB " and moves the cursor to 2.
    b.text.insert(b.text.begin() + b.pos, ch);
  } else {
    b.text[size_t(b.pos)] = ch;
  }
  ++b.pos;
  return EditOutcome::Done;
}

void delete_at(EditBuffer& b, int at) {
  b.text.erase(b.text.begin() + at);
  b.text.push_back(' ');
}

}  // namespace

EditOutcome apply_edit_key(EditBuffer& b, int key) {
  const int width = int(b.text.size());
  if (key::printable(key)) return type_char(b, char(key));
  switch (key) {
    case key::Left:
      if (b.pos > 0) --b.pos;
      return EditOutcome::Done;
    case key::Right:
      if (b.pos < width) ++b.pos;
      return EditOutcome::Done;
    case key::Home:
      b.pos = 0;
      return EditOutcome::Done;
    case key::End:
      // Just past the last character that is not blank: 2 for "AB  ", 0 for an all-blank field.
      b.pos = text_end(b.text);
      return EditOutcome::Done;
    case key::Backspace:
      if (b.pos == 0) return EditOutcome::Refused;
      // Steps back first, so the character left of the cursor goes: from 2 in "AB  ", B is removed
      // and the cursor stands at 1.
      delete_at(b, --b.pos);
      return EditOutcome::Done;
    case key::Del:
      if (b.pos < width) delete_at(b, b.pos);
      return EditOutcome::Done;
    case key::Ins:
      b.insert = !b.insert;
      return EditOutcome::Done;
    default:
      return EditOutcome::NotEditing;
  }
}

}  // namespace kel::screen
