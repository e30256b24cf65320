/*
 * Joins the seconds and nanoseconds of Linux's coarse monotonic clock into one time point.
 */
#include "services/records/coarse_clock.h"

#include <time.h>

namespace kel::records {

CoarseClock::time_point CoarseClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

}  // namespace kel::records
