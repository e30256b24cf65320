// The codec of stored text: record text is PC characters (code page 437) in the
// buffers and UTF-8 in the stores, so that the sqlite3 shell shows it readably.
// The mapping is one to one over all 256 byte values, so any byte string survives
// the round trip.
#pragma once

#include <string>
#include <string_view>

namespace kel::records::text_codec {

// Appends the UTF-8 form of the CP437 bytes `text` to `out`.
void append_utf8(std::string_view text, std::string& out);

// Writes the CP437 form of `utf8` into `out` (at most `width` bytes) and returns the
// number of bytes written. Characters outside the code page (text written by other
// programs) become '?'.
size_t to_cp437(std::string_view utf8, char* out, size_t width);

}  // namespace kel::records::text_codec
