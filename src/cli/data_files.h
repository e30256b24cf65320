// The five data files of the current directory, opened as the screens open them,
// except that the command line never makes a file: a missing file, or one whose keys
// need rebuilding, is an error (only the screens create files and rebuild keys).
// A change of a record and its installations that a kill or a failed write left
// unfinished (data/owner_changes.h) is finished before anything reads the files,
// or, by a command that only reads, reported.
#pragma once

#include <string>

#include "data/owner_changes.h"

namespace kel::cli {

// Opens the files of `files` (CAT, PUB, REG, USE and SBS unless told fewer; with
// SBS always the two whose records the installations name, which tell of a change
// of them left unfinished). Empty on success; else what went wrong, in words, and
// every file is closed again.
std::string open_data_files(data::Access access, data::FileSet files = data::kAllFiles);
// For files opened to be read only: empty when the structural check that ran
// beside the reads found every open file sound (waiting for it), else which file
// is damaged, in words. Asked before a command tells of its success.
std::string damaged_data_file();

}  // namespace kel::cli
