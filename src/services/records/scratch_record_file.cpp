/*
 * Keeps fixed-length records in a temporary file, appended in large blocks and read back by
 * number, counted from 1. Added records gather in a memory block that goes to disk only when the
 * next one finds it full, so a read takes the newest from that block and older ones through a
 * cache of neighbouring records. Records are never changed once added, so the cache cannot go
 * stale. create() must come first, and remove() or the destructor deletes the file.
 */
#include "services/records/scratch_record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "services/records/error_state.h"
#include "services/records/posix_error.h"

namespace kel::records {
namespace {

constexpr size_t kWriteBlock = 1 << 20;
constexpr size_t kReadBlock = 1 << 14;

bool write_all(int fd, const char* data, size_t size, int64_t position) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, position);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so it is reported as a full disk.
      set_posix_error(n < 0 ? errno : ENOSPC);
      return false;
    }
    data += n;
    size -= size_t(n);
    position += n;
  }
  return true;
}

}  // namespace

ScratchRecordFile::ScratchRecordFile(size_t record_length, void* buffer)
    : length_(record_length), buffer_(static_cast<char*>(buffer)) {}

ScratchRecordFile::~ScratchRecordFile() { remove(); }

void ScratchRecordFile::create(const std::string& path) {
  if (is_open()) return set_error(kFileAlreadyOpen);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? set_error(kFileExists) : set_posix_error(errno);
  fd_ = fd;
  path_ = path;
  records_ = written_ = 0;
  cache_first_ = cache_count_ = 0;
  // A whole number of records, at least one, so none is split between blocks: length 300 gives
  // 1048500 bytes, 3495 records.
  pending_.assign(std::max(length_, kWriteBlock - kWriteBlock % length_), 0);
  pending_size_ = 0;
  clear_error();
}

void ScratchRecordFile::add() { add(buffer_, 1); }

void ScratchRecordFile::add(const void* records, size_t count) {
  if (!is_open()) return set_error(kFileNotOpen);
  const char* from = static_cast<const char*>(records);
  size_t bytes = count * length_;
  while (bytes > 0) {
    if (pending_size_ == pending_.size() && !flush()) return;
    const size_t part = std::min(bytes, pending_.size() - pending_size_);
    std::memcpy(pending_.data() + pending_size_, from, part);
    pending_size_ += part;
    records_ += int64_t(part / length_);
    from += part;
    bytes -= part;
  }
  clear_error();
}

void ScratchRecordFile::get_by_number(int64_t n) {
  if (!is_open()) return set_error(kFileNotOpen);
  if (n < 1 || n > records_) return set_error(kRecordNotFound);
  if (n > written_) {
    std::memcpy(buffer_, pending_.data() + size_t(n - written_ - 1) * length_, length_);
    return clear_error();
  }
  if ((n < cache_first_ || n >= cache_first_ + cache_count_) && !load(n)) return;
  std::memcpy(buffer_, cache_.data() + size_t(n - cache_first_) * length_, length_);
  clear_error();
}

void ScratchRecordFile::remove() {
  if (!is_open()) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());
  pending_ = {};
  pending_size_ = 0;
  cache_ = {};
  clear_error();
}

bool ScratchRecordFile::flush() {
  // On failure the counters stay as they were, so a later flush writes the same block at the same
  // position.
  if (!write_all(fd_, pending_.data(), pending_size_, written_ * int64_t(length_))) return false;
  written_ += int64_t(pending_size_ / length_);
  pending_size_ = 0;
  return true;
}

bool ScratchRecordFile::load(int64_t n) {
  int64_t per_block = std::max<int64_t>(1, kReadBlock / length_);
  // Blocks start at fixed numbers: with length 100, per_block is 163 and record 200 loads from
  // 164. The count stops at written_, so records flushed later into that range cause a reload.
  int64_t first = n - (n - 1) % per_block;
  int64_t count = std::min(per_block, written_ - first + 1);
  cache_.resize(size_t(count) * length_);
  size_t want = cache_.size();
  size_t done = 0;
  while (done < want) {
    ssize_t got = ::pread(fd_, cache_.data() + done, want - done, (first - 1) * int64_t(length_) + int64_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // The old cache bytes may be partly overwritten, so the range is emptied to keep them from
      // being served.
      cache_first_ = cache_count_ = 0;
      set_posix_error(got < 0 ? errno : EIO);
      return false;
    }
    done += size_t(got);
  }
  cache_first_ = first;
  cache_count_ = count;
  return true;
}

}  // namespace kel::records
