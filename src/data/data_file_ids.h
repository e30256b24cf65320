// What the data files are on disk, told by device and inode rather than by name,
// so that a symbolic link, a hard link or another spelling of a path to one of
// them is known for what it is.
#pragma once

#include <sys/stat.h>

#include <vector>

namespace kel::data {

struct FileId {
  dev_t device;
  ino_t inode;
};

// The five data files of the current directory and SQLite's -wal, -shm and
// -journal files beside them (and beside the file a link leads to), as far as
// they exist now.
std::vector<FileId> data_file_ids();
// Whether the file described by `st` (from stat or fstat) is one of `ids`.
bool is_one_of(const struct stat& st, const std::vector<FileId>& ids);

}  // namespace kel::data
