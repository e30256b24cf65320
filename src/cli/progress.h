// A progress bar on standard error for long work (export, import, check): shown
// only when standard error is a terminal and the work is large, redrawn a few
// times a second, and wiped when the work ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace kel::cli {

class Progress {
 public:
  // Work smaller than this shows no bar.
  static constexpr int64_t kLongWork = 100000;

  // `what` names the work ("export"); `total` is its size in any unit.
  Progress(std::string what, int64_t total);
  ~Progress();  // wipes the bar
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Work done so far, in the unit of the total.
  void update(int64_t done);

 private:
  std::string what_;
  int64_t total_;
  bool shown_;
  std::chrono::steady_clock::time_point due_{};
};

}  // namespace kel::cli
