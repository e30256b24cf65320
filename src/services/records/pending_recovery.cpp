#include "services/records/pending_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel::records {
namespace {

// Where SQLite's Unix locks lie: the RESERVED byte of the data file, held by a
// writer while its journal is in use, and the byte of the -shm that every
// connection to a WAL file holds a read lock on for as long as it is open.
constexpr off_t kReservedByte = 0x40000001;
constexpr off_t kShmUsersByte = 128;

class Fd {
 public:
  explicit Fd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Whether another process holds a lock on the byte at `offset` of the file open
// at `fd`; one that cannot be asked counts as held, so that nothing is taken for
// abandoned on a guess.
bool held_by_another(int fd, off_t offset) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

off_t size_of(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

bool hot_journal(const std::string& path) {
  Fd journal(path + "-journal");
  if (size_of(journal.get()) == 0) return false;
  // A journal whose header was zeroed (journal_mode PERSIST) holds nothing to undo.
  char first = 0;
  if (::pread(journal.get(), &first, 1, 0) != 1 || first == 0) return false;
  Fd file(path);
  return file.get() >= 0 && !held_by_another(file.get(), kReservedByte);
}

bool abandoned_log(const std::string& path) {
  Fd log(path + "-wal");
  if (size_of(log.get()) == 0) return false;
  Fd shm(path + "-shm");
  return shm.get() < 0 || !held_by_another(shm.get(), kShmUsersByte);
}

}  // namespace

bool needs_recovery(const std::string& path) { return hot_journal(path) || abandoned_log(path); }

}  // namespace kel::records
