// The one error state of the file services. Every operation of an indexed file, a
// sequential file or a memory table sets it: code 0 and a blank text on success,
// otherwise the code and its text. Callers test it right after the operation.
#pragma once

#include <string>

namespace kel::records {

// Codes the program tests or produces by name.
enum ErrorCode : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kEntryNotFound = 30,
  kEntryNotAvailable = 31,
  kFileLocked = 32,
  kRecordNotAvailable = 33,
  kEndOfFile = 34,
  kRecordNotFound = 35,
  kInvalidDataFile = 36,
  kFileNotOpen = 37,
  kInvalidKeyFile = 38,
  kDuplicateKey = 40,
  kDiskFull = 41,  // no room left on the disk (or the user's quota) for a write
  kInvalidFilename = 45,
  kRecordHeld = 43,
  kKeysMustBeRebuilt = 46,
  kInvalidRecordDeclaration = 47,
  kNeedsRecovery = 48,  // a writer died mid-write: only a program that may write can make the file whole
  kFileAlreadyOpen = 51,
  kSharingViolation = 64,
  kReadOnly = 67,
  kFileExists = 80,  // a file that must be new has a name already taken (DOS "file exists")
};

// ERRORCODE: code of the last file operation, 0 when it succeeded.
int errorcode();
// ERROR: text of the last file operation's error, empty when it succeeded.
const std::string& error();
// The text of any code: the table of error texts; "UNKNOWN ERROR" from 73 up.
std::string error_text(int code);

// Used by the services: set the state after an operation.
void set_error(int code);
void clear_error();

}  // namespace kel::records
