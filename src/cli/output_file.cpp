#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "reports/own_files.h"
#include "services/fixed_string.h"

namespace kel::cli {
namespace {

namespace fs = std::filesystem;

// As the kernel follows links before it gives up.
constexpr int kMostLinks = 40;

// The name at the end of the chain of symbolic links that starts at `path` (the
// name itself when it is no link), which need not exist; empty, with errno set,
// for a chain that loops or cannot be read.
std::string link_target(const std::string& path) {
  fs::path name(path);
  for (int hops = 0; hops < kMostLinks; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(name, ec))) return name.string();
    const fs::path to = fs::read_symlink(name, ec);
    if (ec) {
      errno = ec.value();
      return {};
    }
    name = to.is_absolute() ? to : name.parent_path() / to;
  }
  errno = ELOOP;
  return {};
}

// A stream writing into the Unix socket at `path`; nullptr (errno set) when no one
// listens there.
std::FILE* connect_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }
  return fdopen(fd, "wb");
}

}  // namespace

std::string output_name(const std::string& path) {
  return path == kStandardStream ? "standard output" : path;
}

std::string refused_output_name(const std::string& path) {
  if (path == kStandardStream) {
    // The shell opened it: a redirection onto ERROR.LOG or a data file.
    struct stat st;
    if (::fstat(STDOUT_FILENO, &st) == 0 && reports::is_own_file(st, reports::own_files()))
      return "standard output is one of the program's own files";
    return {};
  }
  if (path.empty()) return "the file name is empty";
  std::string name = upper(fs::path(path).filename().string());
  for (const char* journal : {"-WAL", "-SHM", "-JOURNAL"}) {
    if (name.ends_with(journal)) name.resize(name.size() - std::strlen(journal));
  }
  if (name.ends_with(".DAT")) return path + ": cannot end with \".DAT\" (the data files' names)";
  // ERROR.LOG, or a link to a data file under another name, would be replaced.
  if (reports::names_own_file(path)) return path + ": is one of the program's own files";
  return {};
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (path_ == kStandardStream) {
    out_ = stdout;
    buffered();
    return;
  }
  const std::string target = link_target(path_);
  if (target.empty()) {
    failed(errno);
    return;
  }
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode))
    open_directly(target, S_ISSOCK(st.st_mode));
  else
    open_temporary(target, exists ? std::optional<mode_t>(st.st_mode & 07777) : std::nullopt);
}

// A device, a FIFO (a pipe to another program) or a socket is written as it is: a
// file renamed over it would take its place.
void OutputFile::open_directly(const std::string& target, bool socket) {
  out_ = socket ? connect_socket(target) : std::fopen(target.c_str(), "wb");
  if (!out_) return failed(errno);
  buffered();
}

void OutputFile::open_temporary(const std::string& target, std::optional<mode_t> mode) {
  const fs::path p(target);
  final_ = target;
  temporary_ = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temporary_.data());
  if (fd < 0) {
    temporary_.clear();
    return failed(errno);
  }
  // mkstemp makes the file for its owner only; the result should be like any
  // file the user makes, or keep the permissions of the file it replaces.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, mode.value_or(0666 & ~mask)) != 0 || !(out_ = fdopen(fd, "wb"))) {
    const int saved = errno;
    ::close(fd);
    return failed(saved);
  }
  buffered();
}

// Large writes: a report of 300 MB went out in 70,000 writes of the C library's
// 4 KiB (which it takes whatever size setvbuf is given without a buffer of our
// own). Standard output's buffer must outlive this object, so it is static; it is
// set only when nothing was written there before, as setvbuf requires.
void OutputFile::buffered() {
  static constexpr size_t kBuffer = 1 << 18;
  char* buffer = nullptr;
  if (out_ == stdout) {
    static char standard_output[kBuffer];
    buffer = standard_output;
  } else {
    buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
    buffer = buffer_.get();
  }
  std::setvbuf(out_, buffer, _IOFBF, kBuffer);
}

void OutputFile::failed(int error) { failure_ = output_name(path_) + ": " + std::strerror(error); }

OutputFile::~OutputFile() {
  if (out_ && out_ != stdout) std::fclose(out_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::commit() {
  if (!out_) return false;
  const bool written = std::fflush(out_) == 0 && !std::ferror(out_);
  int error = errno;
  bool closed = true;
  if (out_ != stdout) {
    closed = std::fclose(out_) == 0;
    if (written) error = errno;
  }
  out_ = nullptr;
  if (!written || !closed) {
    failed(error);
    return false;
  }
  if (temporary_.empty()) return true;  // written in place
  if (std::rename(temporary_.c_str(), final_.c_str()) != 0) {
    failed(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace kel::cli
