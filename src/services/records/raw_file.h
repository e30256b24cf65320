// A file read as raw bytes at any position, for readers that parse the bytes
// themselves (the report viewer, which must see every CR and Ctrl-Z). Every
// operation sets the error state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kel::records {

class RawFile {
 public:
  RawFile() = default;
  ~RawFile();  // closes
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // OPEN for reading only; 2 when the file does not exist, 5 when it may not be
  // read or is a directory; 51 already open.
  void open(const std::string& path);
  // Reads up to `size` bytes at byte `position` (0-based) into `into`; returns the
  // number read, 0 at the end of the file (not an error). On failure returns 0
  // with the error set.
  size_t read(int64_t position, char* into, size_t size);
  bool is_open() const { return fd_ >= 0; }
  void close();

 private:
  int fd_ = -1;
};

}  // namespace kel::records
