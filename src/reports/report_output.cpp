#include "reports/report_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reports/own_files.h"
#include "reports/printer.h"
#include "services/records/error_state.h"
#include "services/records/posix_error.h"

namespace kel::reports {

ReportOutput::ReportOutput(const ReportLayout& layout) : layout_(layout) {}

ReportOutput::~ReportOutput() {
  if (out_) std::fclose(out_);
}

void ReportOutput::open() {
  if (open_) return;
  const bool append = rtrim(layout_.destination).starts_with("+");
  name_ = destination_name(layout_.destination);
  out_ = open_output(output_path(name_), append);
  if (out_) {
    // glibc takes the size only with a buffer: given none, it writes 4 KiB at a time.
    static constexpr size_t kBuffer = 1 << 16;
    if (!buffer_) buffer_ = std::make_unique<char[]>(kBuffer);
    std::setvbuf(out_, buffer_.get(), _IOFBF, kBuffer);
    records::clear_error();
  } else {
    records::set_error(records::dos_error(failure_));
  }
  open_ = true;
  set_line(1);
  set_page(0);
  print_page_header();
}

// The file is opened before anything is cut or written, and what was opened is then
// compared with the program's own files: a link or another name made between a check
// and the open cannot slip a data file in.
std::FILE* ReportOutput::open_output(const std::string& path, bool append) {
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

std::string ReportOutput::failure_message() const {
  if (failure_ == 0) return "";
  if (name_.empty()) return "Cannot write the report: no file name given";
  if (own_file_) return "Cannot overwrite a data file: " + name_;
  return "Cannot write to " + name_ + ": " + std::strerror(failure_);
}

void ReportOutput::print(const Block& block) {
  if (&block == layout_.page_header) return print_page_header();
  if (&block == layout_.page_footer) return print_page_footer();
  if (!open_) open();
  int p = layout_.page_length;
  int l = block.lines();
  if (p != 0 && l > 0 && used_ + l > p) {
    if (used_ <= p) print_page_footer();
    print_page_header();
  }
  scratch_.clear();
  block.render(scratch_);
  write(scratch_);
  set_line(line() + l);
  used_ += l;
}

void ReportOutput::print_page_header() {
  set_page(page() + 1);
  set_line(1);
  const Block* header = layout_.page_header;
  if (header) {
    scratch_.clear();
    header->render(scratch_);
    write(scratch_);
  }
  set_line((header ? header->lines() : 0) + 1);
  used_ = 0;
}

void ReportOutput::print_page_footer() {
  const Block* footer = layout_.page_footer;
  if (!footer) return;
  int p = layout_.page_length;
  int fill = (p != 0 && used_ <= p) ? p - used_ : 0;
  set_line(line() + fill);
  scratch_.assign(1, '\r');
  scratch_.append(size_t(fill), '\n');
  footer->render(scratch_);
  write(scratch_);
  set_line(line() + footer->lines());
  used_ += fill + footer->lines();
}

void ReportOutput::close() {
  if (!open_) return;
  if (rtrim(layout_.destination).substr(0, 1) != "*") print_page_footer();
  if (out_) {
    if (std::fclose(out_) != 0 && failure_ == 0) failure_ = errno;
    out_ = nullptr;
  }
  open_ = false;
}

void ReportOutput::write(const std::string& bytes) {
  if (!out_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() && failure_ == 0) {
    failure_ = errno;
    records::set_error(records::dos_error(failure_));
  }
}

void ReportOutput::set_line(int value) {
  line_ = value;
  if (layout_.line) *layout_.line = int16_t(value);
}

void ReportOutput::set_page(int value) {
  page_ = int16_t(value);
  if (layout_.page) *layout_.page = page_;
}

std::string destination_name(std::string_view destination) {
  std::string_view name = rtrim(destination);
  if (name.starts_with("+")) name = trim(name.substr(1));
  return std::string(name);
}

std::string format_time_ampm(int hour, int minute) {
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d%s", h12, minute, hour < 12 ? "AM" : "PM");
  return text;
}

}  // namespace kel::reports
