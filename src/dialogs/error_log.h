// ERROR.LOG: one line for each unexpected file error, appended, never truncated.
#pragma once

#include <string>
#include <string_view>

#include "services/calendar.h"

namespace kel::dialogs {

// The log, in the current directory.
inline constexpr std::string_view kErrorLogName = "ERROR.LOG";

// The line without its line end: date yy/mm/dd, time hh:mm (24:00 for the first
// minute after midnight), the code as two raw little-endian bytes, the text in 32
// and the location in 40 characters, then the server's words (UTF-8, written as PC
// characters) when the data is on a server that said why, trailing blanks removed.
std::string error_log_line(const Clock& clock, int code, std::string_view text,
                           std::string_view location, std::string_view server_words = "");

// Appends the line for `code` to ERROR.LOG in the current directory, at the time of
// the system clock. A log that cannot be opened or written loses the line, and so
// does a name that is a symbolic link or leads to one of the data files; the
// result then says why, in words (empty when the line was written). Changes the
// error state of the file services.
std::string append_error_log(int code, std::string_view text, std::string_view location,
                             std::string_view server_words = "");

}  // namespace kel::dialogs
