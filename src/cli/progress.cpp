/*
 * Redraws one status line in place on standard error; whether there is a bar is settled once, in
 * the constructor, and both update and the destructor do nothing without one.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kel::cli {
namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;

}  // namespace

Progress::Progress(std::string what, int64_t total)
    : what_(std::move(what)), total_(total), shown_(total >= kLongWork && isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

void Progress::update(int64_t done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < due_) return;
  due_ = now + kInterval;
  const int64_t part = std::clamp<int64_t>(done, 0, total_);
  // With a total of 200000 and 50000 done, 10 of the 40 cells are filled and 25% is shown. A bar
  // implies a total of at least kLongWork, so the division is never by zero.
  const int filled = int(part * kBarWidth / total_);
  std::fprintf(stderr, "\r%s [%s%s] %3d%%", what_.c_str(), std::string(size_t(filled), '#').c_str(),
               std::string(size_t(kBarWidth - filled), '.').c_str(), int(part * 100 / total_));
  std::fflush(stderr);
}

}  // namespace kel::cli
