// The five data files of the current directory, opened as the screens open them,
// except that the command line never makes a file: a missing file, or one whose keys
// need rebuilding, is an error (only the screens create files and rebuild keys).
#pragma once

#include <string>

namespace kel::cli {

// Opens CAT, PUB, REG, USE and SBS. Empty on success; else what went wrong, in
// words, and every file is closed again.
std::string open_data_files();

}  // namespace kel::cli
