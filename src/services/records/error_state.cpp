/*
 * Keeps the code and text of the last operation in two globals. set_error and clear_error change
 * both together, so the text belongs to the code beside it, and each operation overwrites the
 * result of the one before.
 */
#include "services/records/error_state.h"

#include <map>

namespace kel::records {
namespace {

int g_code = 0;
std::string g_text;

// The table is built at the first lookup of a text; code 0 is answered without it.
const std::map<int, const char*>& texts() {
  static const std::map<int, const char*> kTexts = {
      {1, "INVALID FUNCTION NUMBER"},
      {2, "FILE NOT FOUND"},
      {3, "PATH NOT FOUND"},
      {4, "TOO MANY OPEN FILES"},
      {5, "ACCESS DENIED"},
      {6, "INVALID HANDLE"},
      {7, "MEMORY CORRUPTED"},
      {8, "INSUFFICIENT MEMORY"},
      {9, "INVALID MEMORY BLOCK ADDRESS"},
      {10, "INVALID ENVIRONMENT"},
      {11, "INVALID FORMAT"},
      {12, "INVALID ACCESS CODE"},
      {13, "INVALID DATA"},
      {14, "UNKNOWN DOS ERROR"},
      {15, "INVALID DRIVE"},
      {16, "CAN'T DELETE CURRENT DIRECTORY"},
      {17, "NOT SAME DEVICE"},
      {18, "NO MORE FILES"},
      {30, "ENTRY NOT FOUND"},
      {31, "ENTRY NOT AVAILABLE"},
      {32, "FILE IS ALREADY LOCKED"},
      {33, "RECORD NOT AVAILABLE"},
      {34, "END OF FILE"},
      {35, "RECORD NOT FOUND"},
      {36, "INVALID DATA FILE"},
      {37, "FILE NOT OPEN"},
      {38, "INVALID KEY FILE"},
      {39, "TOO MANY KEYS"},
      {40, "CREATES DUPLICATE KEY"},
      {41, "DISK FULL"},
      {42, "INVALID KEY DECLARATION"},
      {43, "RECORD IS ALREADY HELD"},
      {45, "INVALID FILENAME"},
      {46, "KEY FILE MUST BE REBUILT"},
      {47, "INVALID RECORD DECLARATION"},
      {48, "FILE MUST BE RECOVERED"},
      {51, "FILE ALREADY OPEN"},
      {55, "FILE MUST BE SHARED"},
      {56, "KEY AND FILE MISMATCH"},
      {63, "EXCLUSIVE ACCESS REQUIRED"},
      {64, "SHARING VIOLATION"},
      {66, "INVALID FILE EXTENSION"},
      {67, "FILE OPENED READ-ONLY"},
  };
  return kTexts;
}

}  // namespace

int errorcode() { return g_code; }
// This is a reference to the live text, so a caller that needs the message after another file
// operation must copy it first.
const std::string& error() { return g_text; }

std::string error_text(int code) {
  if (code == 0) return "";
  // The limit is tested before the table, so kFileExists (80) reads as "UNKNOWN ERROR". Below it,
  // a code without an entry shows its number: 44 gives "ERROR 44".
  if (code >= 73) return "UNKNOWN ERROR";
  auto it = texts().find(code);
  return it != texts().end() ? it->second : "ERROR " + std::to_string(code);
}

void set_error(int code) {
  // Success is by far the common case, and needs no lookup of a text.
  if (code == kOk) return clear_error();
  g_code = code;
  g_text = error_text(code);
}

void clear_error() {
  g_code = 0;
  g_text.clear();
}

}  // namespace kel::records
