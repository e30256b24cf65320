// What the server said about the last failure, for the boxes that tell of it.
#pragma once

#include <string>
#include <vector>

namespace kel::dialogs {

// With the data on a server, the first line of its last error message as PC
// characters, in lines of at most `width` broken at blanks, at most `most` of them
// (the last cut short with "..." when more is left); none when the data is not on
// a server or it said nothing.
std::vector<std::string> server_words(size_t width, size_t most);

}  // namespace kel::dialogs
