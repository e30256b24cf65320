// Inside the screen services: the editing keys of an entry field over its text.
#pragma once

#include <string>

namespace kel::screen {

struct EditBuffer {
  std::string text;  // always the field's full held width, blank-padded
  int pos = 0;       // 0 .. text.size(): the cursor may stand just past the last character
  bool insert = true;
  bool upper = false;
};

// What an editing key did to the buffer.
enum class EditOutcome {
  NotEditing,  // not an editing key: the caller decides (completion, backing up ...)
  Done,
  Refused,     // an editing key that cannot apply (the field is full): beep
};

// Printable characters type at the cursor (inserting, or overwriting after Ins);
// Left, Right, Home, End move; Backspace and Del delete; Ins toggles the mode.
EditOutcome apply_edit_key(EditBuffer& buffer, int key);

}  // namespace kel::screen
