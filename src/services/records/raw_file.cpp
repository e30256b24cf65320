/*
 * Holds one read-only descriptor, -1 while closed, and reads from it by absolute position, so no
 * file offset carries over between reads. open() and read() each leave the error state set or
 * cleared; close() leaves it alone and may be called twice.
 */
#include "services/records/raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/records/error_state.h"
#include "services/records/posix_error.h"

namespace kel::records {

RawFile::~RawFile() { close(); }

void RawFile::open(const std::string& path) {
  if (is_open()) return set_error(kFileAlreadyOpen);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return set_posix_error(errno);
  // A directory opens on POSIX but is no file to read, as on DOS.
  struct stat st{};
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  // The error is already kept in err, since ::close may overwrite errno.
  if (err != 0) {
    ::close(fd);
    return set_posix_error(err);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  clear_error();
}

size_t RawFile::read(int64_t position, char* into, size_t size) {
  if (!is_open()) {
    set_error(kFileNotOpen);
    return 0;
  }
  size_t done = 0;
  // pread may return fewer bytes than asked, so the loop runs until `size` is reached or the file
  // ends: 100 bytes asked at position 950 of a 1000-byte file give 50.
  while (done < size) {
    ssize_t n = ::pread(fd_, into + done, size - done, position + int64_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      set_posix_error(errno);
      return 0;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  clear_error();
  return done;
}

void RawFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace kel::records
