// A file the command line writes (an export, a report). What the name points at is
// never replaced by something else:
// - a regular file, or a name that does not exist yet, is written beside its final
//   name under a temporary one and renamed over it only when complete, so that a
//   failed or killed run never leaves half a file where a whole one was expected;
// - a symbolic link is followed, and the rename happens beside the file it leads to
//   (the link stays a link);
// - a device, a FIFO or a socket is written directly;
// - "-" is standard output.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace kel::cli {

// The name that stands for standard output (and, for import, standard input).
inline constexpr const char* kStandardStream = "-";

// How a name is told in messages: "standard output" for "-".
std::string output_name(const std::string& path);

// Why a name may not be written to, as the report destination window refuses it:
// a data file (a name ending in ".DAT", in any case) or one of SQLite's journal
// files beside it, or any of the program's own files (ERROR.LOG, a link to a data
// file; standard output when it is one), which are known in the data directory
// only. Empty when the name may be used.
std::string refused_output_name(const std::string& path);

class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the temporary file unless commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Nullptr when the file could not be opened; failure() tells why.
  std::FILE* stream() const { return out_; }
  // Writes out everything, closes the file (standard output is only flushed) and
  // renames it to its name. False on failure (failure() tells).
  bool commit();
  const std::string& failure() const { return failure_; }

 private:
  void open_directly(const std::string& target, bool socket);
  void open_temporary(const std::string& target, std::optional<mode_t> mode);
  void failed(int error);
  void buffered();

  std::string path_, final_, temporary_;
  std::FILE* out_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // out_'s, unless out_ is standard output
  std::string failure_;
};

}  // namespace kel::cli
