/*
 * Starts a thread that is at first barred from the caller's current processor, then given back the
 * caller's full set. Where no other processor is allowed, or the set cannot be read, it starts a
 * plain thread.
 */
#include "services/records/thread_elsewhere.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <memory>

namespace kel::records {

std::thread start_elsewhere(std::function<void()> work) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::thread(std::move(work));
  cpu_set_t others = allowed;
  if (const int here = sched_getcpu(); here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &others);
  if (CPU_COUNT(&others) == 0) return std::thread(std::move(work));
  // Whichever comes second, the caller having narrowed the thread's processors or
  // the thread having begun, widens them again.
  enum : int { kNeither, kNarrowed, kBegun };
  // Shared because either side may finish first: the caller can return before the thread makes its
  // exchange, and the thread can end before the caller's.
  auto second = std::make_shared<std::atomic<int>>(kNeither);
  auto widen = [allowed](pthread_t t) { pthread_setaffinity_np(t, sizeof allowed, &allowed); };
  std::thread thread([work = std::move(work), second, widen] {
    if (second->exchange(kBegun) == kNarrowed) widen(pthread_self());
    work();
  });
  pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
  if (second->exchange(kNarrowed) == kBegun) widen(thread.native_handle());
  return thread;
}

}  // namespace kel::records
