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

// Fills `fd` and syncs it; 0 or the error code.
int fill(int fd, std::string_view bytes) {
  return write_all(fd, bytes) && ::fsync(fd) == 0 ? kOk : dos_error(errno == 0 ? EIO : errno);
}

// The bytes in a file without a name, then linked as `path`; link(2) never
// replaces a file. False in `supported` when the file system (or a missing /proc)
// does not allow it.
int write_unnamed(const std::string& dir, const std::string& path, std::string_view bytes, bool& supported) {
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  supported = fd >= 0;
  if (!supported) return kOk;
  int code = fill(fd, bytes);
  if (code == kOk) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      supported = errno != ENOENT;  // no /proc: the named way still works
      code = link_error(errno);
    }
  }
  ::close(fd);
  return code;
}

// The same through a hidden temporary name, which a kill before the end may leave
// behind, but never in place of the data file.
int write_named(const std::string& dir, const std::string& path, std::string_view bytes) {
  std::string temporary = dir + "/.kelvanor-new-XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return dos_error(errno);
  mode_t mask = ::umask(0);  // mkostemp makes 0600; the file is meant for others too
  ::umask(mask);
  ::fchmod(fd, 0644 & ~mask);
  int code = fill(fd, bytes);
  if (code == kOk && ::link(temporary.c_str(), path.c_str()) != 0) code = link_error(errno);
  ::close(fd);
  ::unlink(temporary.c_str());
  return code;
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
  bool supported = false;
  int code = write_unnamed(dir, path, bytes, supported);
  if (!supported) code = write_named(dir, path, bytes);
  if (code != kOk) return code;
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return dos_error(errno);
  code = ::fsync(dir_fd) == 0 ? kOk : dos_error(errno);
  ::close(dir_fd);
  return code;
}

}  // namespace kel::records
