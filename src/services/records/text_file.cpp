/*
 * Reads and appends lines through one stdio stream, whose position is where the next read starts.
 * add(), next(), set() and eof() report kFileNotOpen while no stream is held. add() restores the
 * position and eof() puts back the byte it looked at, so neither disturbs the reading.
 */
#include "services/records/text_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "services/records/error_state.h"
#include "services/records/posix_error.h"

namespace kel::records {

TextFile::TextFile(std::string path) : path_(std::move(path)) {}

TextFile::~TextFile() {
  if (file_) std::fclose(file_);
}

void TextFile::open() {
  if (file_) return set_error(kFileAlreadyOpen);
  file_ = std::fopen(path_.c_str(), "r+b");
  if (!file_) return set_posix_error(errno);
  pointer_ = bytes_ = 0;
  line_.clear();
  clear_error();
}

void TextFile::create() {
  // Unlike open(), this does not refuse when a stream is held: the old one is closed first.
  if (file_) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "w+b");
  if (!file_) return set_posix_error(errno);
  pointer_ = bytes_ = 0;
  line_.clear();
  clear_error();
}

void TextFile::add(std::string_view line) {
  if (!file_) return set_error(kFileNotOpen);
  size_t n = line.size();
  while (n > 0 && line[n - 1] == ' ') --n;
  // Appending must not move where the next read starts.
  long read_at = std::ftell(file_);
  bool ok = std::fseek(file_, 0, SEEK_END) == 0 && std::fwrite(line.data(), 1, n, file_) == n &&
            std::fwrite("\r\n", 1, 2, file_) == 2 && std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
  // Taken before the fseek below, which could overwrite errno.
  const int failure = ok ? 0 : errno;
  if (read_at >= 0) std::fseek(file_, read_at, SEEK_SET);
  set_posix_error(failure);
}

void TextFile::next() {
  if (!file_) return set_error(kFileNotOpen);
  long start = std::ftell(file_);
  char* data = nullptr;
  size_t capacity = 0;
  ssize_t consumed = ::getdelim(&data, &capacity, '\n', file_);
  if (consumed <= 0) {
    std::free(data);
    // The end-of-file mark is sticky; clearing it lets a later call read lines added since. The
    // buffer is freed above because getdelim may allocate it even when it fails.
    std::clearerr(file_);
    return set_error(kRecordNotAvailable);
  }
  size_t n = size_t(consumed);
  // The last line may lack an LF, and a CR goes only when an LF followed it. "ab\r\n" gives the
  // line "ab" with bytes_ 4.
  if (data[n - 1] == '\n') {
    --n;
    if (n > 0 && data[n - 1] == '\r') --n;
  }
  line_.assign(data, n);
  std::free(data);
  pointer_ = start;
  bytes_ = consumed;
  clear_error();
}

void TextFile::set(int64_t position) {
  if (!file_) return set_error(kFileNotOpen);
  // fseek accepts a position past the end, so that shows only when next() finds no line there; a
  // negative one fails here.
  set_error(std::fseek(file_, long(position), SEEK_SET) == 0 ? kOk : kAccessDenied);
}

const std::string& TextFile::line() const { return line_; }
int64_t TextFile::pointer() const { return pointer_; }
int64_t TextFile::bytes() const { return bytes_; }

bool TextFile::eof() {
  if (!file_) {
    set_error(kFileNotOpen);
    return true;
  }
  int c = std::fgetc(file_);
  if (c == EOF) {
    std::clearerr(file_);
    clear_error();
    return true;
  }
  std::ungetc(c, file_);
  clear_error();
  return false;
}

void TextFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  clear_error();
}

}  // namespace kel::records
