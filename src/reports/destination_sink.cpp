#include "reports/destination_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dialogs/chkerr.h"
#include "reports/own_files.h"
#include "reports/print_handover.h"
#include "reports/viewer.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/records/posix_error.h"

namespace kel::reports {

DestinationSink::DestinationSink(std::string_view device, bool screen)
    : device_(rtrim(device)), name_(destination_name(device)), screen_(screen) {}

DestinationSink::~DestinationSink() {
  if (out_) std::fclose(out_);
  if (screen_) std::remove(kScreenFile);
}

std::string DestinationSink::open() {
  // A report to a printer port is spooled and handed over when it is complete.
  if (int port = printer_port(name_)) {
    job_ = std::make_unique<PrintJob>(port);
    if (!job_->error().empty()) {
      const std::string why = "The report was not printed. " + name_ + ": " + job_->error();
      job_.reset();
      return why;
    }
  }
  out_ = open_output(output_path(name_), device_.starts_with("+"));
  if (!out_) {
    records::set_error(records::dos_error(failure_));
    job_.reset();
    return failure_message();
  }
  // glibc takes the size only with a buffer: given none, it writes 4 KiB at a time.
  static constexpr size_t kBuffer = 1 << 16;
  buffer_ = std::make_unique<char[]>(kBuffer);
  std::setvbuf(out_, buffer_.get(), _IOFBF, kBuffer);
  records::clear_error();
  return {};
}

// The file is opened before anything is cut or written, and what was opened is then
// compared with the program's own files: a link or another name made between a check
// and the open cannot slip a data file in.
std::FILE* DestinationSink::open_output(const std::string& path, bool append) {
  if (path.empty()) {
    failure_ = ENOENT;
    return nullptr;
  }
  // Without O_NONBLOCK a FIFO that nobody reads would hold the program for good; a
  // FIFO with a reader, a device and a file are then written as usual.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0), 0666);
  if (fd < 0) {
    failure_ = errno;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  if (fstat(fd, &st) != 0 || is_own_file(st, own_files())) {
    ::close(fd);
    failure_ = EACCES;
    own_file_ = true;
    return nullptr;
  }
  // Devices (a printer's, /dev/null) have nothing to cut.
  if (!append && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
    failure_ = errno;
    ::close(fd);
    return nullptr;
  }
  std::FILE* out = fdopen(fd, append ? "ab" : "wb");
  if (!out) {
    failure_ = errno;
    ::close(fd);
  }
  return out;
}

void DestinationSink::write(std::string_view bytes) {
  if (!out_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() && failure_ == 0) {
    failure_ = errno;
    records::set_error(records::dos_error(failure_));
  }
}

bool DestinationSink::last_footer() const { return !device_.starts_with("*"); }

std::string DestinationSink::close() {
  if (out_) {
    if (std::fclose(out_) != 0 && failure_ == 0) failure_ = errno;
    out_ = nullptr;
  }
  if (failure_ != 0) job_.reset();
  return failure_message();
}

std::string DestinationSink::deliver() {
  if (job_) {
    const std::string why = hand_over(*job_, name_);
    if (!why.empty()) return "The report was not printed. " + name_ + ": " + why;
  }
  if (screen_) {
    VIEW_(device_);
    errno = 0;
    if (std::remove(kScreenFile) == 0) {
      records::clear_error();
    } else {
      records::set_error(records::dos_error(errno));
    }
    dialogs::CHKERR();
    screen_ = false;
  }
  return {};
}

std::string DestinationSink::failure_message() const {
  if (failure_ == 0) return "";
  if (name_.empty()) return "Cannot write the report: no file name given";
  if (own_file_) return "Cannot overwrite a data file: " + name_;
  return "Cannot write to " + name_ + ": " + std::strerror(failure_);
}

std::string destination_name(std::string_view destination) {
  std::string_view name = rtrim(destination);
  if (name.starts_with("+")) name = trim(name.substr(1));
  return std::string(name);
}

}  // namespace kel::reports
