#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "reports/own_files.h"
#include "services/fixed_string.h"

namespace kel::cli {

std::string refused_output_name(const std::string& path) {
  std::string name = upper(std::filesystem::path(path).filename().string());
  for (const char* journal : {"-WAL", "-SHM", "-JOURNAL"}) {
    if (name.ends_with(journal)) name.resize(name.size() - std::strlen(journal));
  }
  if (name.ends_with(".DAT")) return path + ": cannot end with \".DAT\" (the data files' names)";
  // ERROR.LOG, or a link to a data file under another name, would be replaced.
  if (reports::names_own_file(path)) return path + ": is one of the program's own files";
  return {};
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  // A device or a FIFO (/dev/null, a pipe to another program) is written as it is:
  // a file renamed over it would take its place.
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    out_ = std::fopen(path_.c_str(), "wb");
    if (!out_) failure_ = path_ + ": " + std::strerror(errno);
    return;
  }
  const std::filesystem::path p(path_);
  temporary_ = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    failure_ = path_ + ": " + std::strerror(errno);
    temporary_.clear();
    return;
  }
  // mkstemp makes the file for its owner only; the result should be like any
  // file the user makes.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  out_ = fdopen(fd, "wb");
  static constexpr size_t kBuffer = 1 << 16;
  std::setvbuf(out_, nullptr, _IOFBF, kBuffer);
}

OutputFile::~OutputFile() {
  if (out_) std::fclose(out_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::commit() {
  if (!out_) return false;
  const bool written = std::fflush(out_) == 0 && !std::ferror(out_);
  const int saved = errno;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  if (!written || !closed) {
    failure_ = path_ + ": " + std::strerror(written ? errno : saved);
    return false;
  }
  if (temporary_.empty()) return true;  // written in place
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    failure_ = path_ + ": " + std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace kel::cli
