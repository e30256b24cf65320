// A monotonic clock read without a system call and in a few nanoseconds; its
// resolution of a few milliseconds is fine for the age limits of read snapshots and
// read-ahead batches.
#pragma once

#include <chrono>

namespace kel::records {

struct CoarseClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<CoarseClock>;
  static time_point now();
};

}  // namespace kel::records
