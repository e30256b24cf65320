// A file the command line writes (an export, a report): written beside its final
// name under a temporary one and renamed over it only when complete, so that a
// failed or killed run never leaves half a file where a whole one was expected. A
// device or a FIFO that is there already is written directly.
#pragma once

#include <cstdio>
#include <string>

namespace kel::cli {

// Why a name may not be written to, as the report destination window refuses it:
// a data file (a name ending in ".DAT", in any case) or one of SQLite's journal
// files beside it, or any name of the program's own files (ERROR.LOG, a link to a
// data file), which are known in the data directory only. Empty when the name may
// be used.
std::string refused_output_name(const std::string& path);

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the temporary file unless commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Nullptr when the temporary file could not be made; failure() tells why.
  std::FILE* stream() const { return out_; }
  // Closes and renames the file to its name. False on failure (failure() tells).
  bool commit();
  const std::string& failure() const { return failure_; }

 private:
  std::string path_, temporary_;
  std::FILE* out_ = nullptr;
  std::string failure_;
};

}  // namespace kel::cli
