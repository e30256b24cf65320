/*
 * Writes a report's bytes to a stream that its owner opened, keeping the first errno until close()
 * turns it into words.
 */
#include "reports/report_sink.h"

#include <cerrno>
#include <cstring>

namespace kel::reports {

void StreamSink::write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size() && failure_ == 0) failure_ = errno;
}

std::string StreamSink::close() {
  if (std::fflush(out_) != 0 && failure_ == 0) failure_ = errno;
  if (failure_ == 0) return {};
  return name_ + ": " + std::strerror(failure_);
}

}  // namespace kel::reports
