#include "services/records/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "services/records/error_state.h"
#include "services/records/posix_error.h"

namespace kel::records {
namespace {

std::string directory_of(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

// The error code of a failed link: a name already taken is told apart.
int link_error(int err) { return err == EEXIST ? kFileExists : dos_error(err); }

// Gives the unnamed file `fd` the name `path`; link(2) never replaces a file.
int name_unnamed(int fd, const std::string& path) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? kOk : link_error(errno);
}

// Fills `fd`, syncs it and names it `path` through `name`.
template <typename Name>
int fill_and_name(int fd, std::string_view bytes, Name name) {
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) return dos_error(errno == 0 ? EIO : errno);
  return name();
}

}  // namespace

CreationLock::CreationLock(const std::string& path) {
  dir_fd_ = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ >= 0) {
    while (::flock(dir_fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

CreationLock::~CreationLock() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

int write_whole_file(const std::string& path, std::string_view bytes) {
  const std::string dir = directory_of(path);
  int code;
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd >= 0) {
    code = fill_and_name(fd, bytes, [&] { return name_unnamed(fd, path); });
    ::close(fd);
  } else {
    // A file system without unnamed files: a hidden temporary name, which a kill
    // before the end may leave behind, but never in place of the data file.
    std::string temporary = dir + "/.kelvanor-new-XXXXXX";
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return dos_error(errno);
    mode_t mask = ::umask(0);  // mkostemp makes 0600; the file is meant for others too
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    code = fill_and_name(fd, bytes, [&] {
      return ::link(temporary.c_str(), path.c_str()) == 0 ? kOk : link_error(errno);
    });
    ::close(fd);
    ::unlink(temporary.c_str());
  }
  if (code != kOk) return code;
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return dos_error(errno);
  code = ::fsync(dir_fd) == 0 ? kOk : dos_error(errno);
  ::close(dir_fd);
  return code;
}

}  // namespace kel::records
