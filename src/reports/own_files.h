// The program's own files, which no report may write to: the five data files,
// SQLite's -wal, -shm and -journal files beside them, and ERROR.LOG. A file is told
// by what it is (its device and inode), not by its name, so that a symbolic link, a
// hard link or another spelling of a path to one of them is caught as well.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/data_file_ids.h"

namespace kel::reports {

using data::FileId;

// The own files that exist now.
std::vector<FileId> own_files();
// Whether the file described by `st` (from stat or fstat) is one of `own`.
bool is_own_file(const struct stat& st, const std::vector<FileId>& own);
// Whether `path` names one of the own files now; a name that does not exist yet
// names none of them.
bool names_own_file(const std::string& path);

}  // namespace kel::reports
