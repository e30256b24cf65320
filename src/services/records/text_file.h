// Sequential text files: one line at a time. Every operation sets the error state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kel::records {

class TextFile {
 public:
  explicit TextFile(std::string path);
  ~TextFile();  // closes
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // OPEN for reading and appending; 2 when the file does not exist; 51 already open.
  void open();
  // CREATE: truncate or make the file, and open it.
  void create();
  // ADD: append `line` without its trailing blanks, then CR LF; on disk when it returns.
  void add(std::string_view line);
  // NEXT: read the next line (up to LF; CR LF or LF removed) into line(); 33 at the end.
  void next();
  // SET: the next read starts at byte `position` (0-based).
  void set(int64_t position);
  const std::string& line() const;
  int64_t pointer() const;  // byte position of the line last read
  int64_t bytes() const;    // its length in the file, line end included
  bool eof();
  void close();

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string line_;
  int64_t pointer_ = 0;
  int64_t bytes_ = 0;
};

}  // namespace kel::records
