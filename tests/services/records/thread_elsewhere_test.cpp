// Threads started away from the caller's processor: the work runs, and runs with
// every processor the program may use, whether or not there is another to start on.
#include "services/records/thread_elsewhere.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <future>

namespace kel::records {
namespace {

// The calling thread on its first `processors` processors while this lives (all
// it has for 0).
class CallerOn {
 public:
  explicit CallerOn(int processors) {
    sched_getaffinity(0, sizeof before_, &before_);
    if (processors == 0) return;
    cpu_set_t few;
    CPU_ZERO(&few);
    for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < processors; ++c) {
      if (CPU_ISSET(c, &before_)) CPU_SET(c, &few), ++taken;
    }
    sched_setaffinity(0, sizeof few, &few);
  }
  ~CallerOn() { sched_setaffinity(0, sizeof before_, &before_); }
  CallerOn(const CallerOn&) = delete;
  CallerOn& operator=(const CallerOn&) = delete;

 private:
  cpu_set_t before_;
};

TEST(ThreadElsewhere, TheWorkRunsWithTheCallersProcessorsAgain) {
  for (int processors : {0, 1, 2}) {
    SCOPED_TRACE(processors);
    CallerOn caller(processors);
    cpu_set_t expected;
    sched_getaffinity(0, sizeof expected, &expected);
    // Several rounds: the caller may narrow the thread before it starts or after.
    for (int round = 0; round < 50; ++round) {
      std::promise<void> begun, finish;
      std::thread thread = start_elsewhere([&] {
        begun.set_value();
        finish.get_future().wait();
      });
      begun.get_future().wait();
      cpu_set_t seen;
      pthread_getaffinity_np(thread.native_handle(), sizeof seen, &seen);
      finish.set_value();
      thread.join();
      ASSERT_TRUE(CPU_EQUAL(&seen, &expected));
    }
  }
}

}  // namespace
}  // namespace kel::records
