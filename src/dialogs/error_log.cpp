#include "dialogs/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "data/data_file_ids.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/records/posix_error.h"
#include "services/records/text_codec.h"

namespace kel::dialogs {
namespace {

constexpr size_t kTextWidth = 32;
constexpr size_t kLocationWidth = 40;

std::string time_of_day(const Clock& clock) {
  // The old clock counted the first minute of the day as the last of the day before.
  const int hour = clock.hour == 0 && clock.minute == 0 ? 24 : clock.hour;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", hour, clock.minute);
  return buf;
}

}  // namespace

std::string error_log_line(const Clock& clock, int code, std::string_view text,
                           std::string_view location, std::string_view server_words) {
  std::string line = format_yymmdd(clock.day) + time_of_day(clock);
  line += char(code & 0xFF);
  line += char((code >> 8) & 0xFF);
  line += pad(text, kTextWidth);
  line += pad(location, kLocationWidth);
  std::string words(server_words.size(), ' ');
  line.append(words.data(), records::text_codec::to_cp437(server_words, words.data(), words.size()));
  return std::string(rtrim(line));
}

std::string append_error_log(int code, std::string_view text, std::string_view location,
                             std::string_view server_words) {
  const std::string name(kErrorLogName);
  // Only appended to, never truncated; a symbolic link is not followed, and a name
  // that leads to a data file or one of SQLite's files beside it (a hard link) is
  // refused before a byte is written, since the line would land inside the data.
  const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    const int failure = errno;
    records::set_posix_error(failure);
    return failure == ELOOP ? name + " is a symbolic link: the error was not logged"
                            : name + " could not be opened: " + records::error();
  }
  struct stat st {};
  std::string refused;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    refused = name + " is not a plain file: the error was not logged";
  } else if (data::is_one_of(st, data::data_file_ids())) {
    refused = name + " is one of the data files: the error was not logged";
  }
  if (!refused.empty()) {
    ::close(fd);
    records::set_error(records::kAccessDenied);
    return refused;
  }
  const std::string line = error_log_line(now(), code, text, location, server_words) + "\r\n";
  const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
  const int failure = written ? 0 : errno == 0 ? ENOSPC : errno;
  ::close(fd);
  records::set_posix_error(failure);
  return written ? std::string() : name + " could not be written: " + records::error();
}

}  // namespace kel::dialogs
