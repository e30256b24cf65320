// The note a renaming or deletion keeps in the record's file until its installations
// have followed (data/owner_changes.cpp), written by tests that make the files a
// kill between the two commits leaves.
#pragma once

#include <string>
#include <string_view>

#include "services/fixed_string.h"

namespace kel::test_support {

// The id as the hex digits of its 8 blank-padded bytes.
inline std::string note_id(std::string_view id) {
  const Str<8> padded = id;
  std::string out;
  for (unsigned char c : padded.view()) {
    out += "0123456789ABCDEF"[c >> 4];
    out += "0123456789ABCDEF"[c & 15];
  }
  return out;
}

inline std::string rename_note(std::string_view old_id, std::string_view new_id) {
  return "rename " + note_id(old_id) + " " + note_id(new_id);
}

inline std::string delete_note(std::string_view old_id) { return "delete " + note_id(old_id); }

}  // namespace kel::test_support
