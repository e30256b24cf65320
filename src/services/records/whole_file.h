// Making a new file appear whole or not at all, and the lock that lets only one
// program at a time make a data file in a directory.
#pragma once

#include <string>
#include <string_view>

namespace kel::records {

// Held while a program decides whether to make a file in the directory of `path`
// and makes it: two copies of the program started together in an empty directory
// take turns, so the second finds the first one's file instead of making its own.
// An advisory lock on the directory, released when the object goes (or the
// program dies).
class CreationLock {
 public:
  explicit CreationLock(const std::string& path);
  ~CreationLock();
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;

 private:
  int dir_fd_ = -1;
};

// Writes `bytes` as the new file `path`: the bytes go to a file without a name (or
// a hidden temporary one) in the same directory, are synced, and only then get the
// name, after which the directory is synced too. A kill or a crash at any moment
// leaves either no file of that name or the whole file, and never replaces one:
// kFileExists when a file of that name exists. Returns 0 or the error code.
int write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace kel::records
