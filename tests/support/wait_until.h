// How a test waits for a state that another process or thread brings about (a
// file, a lock, a screen): it looks again until the state is there. The limit only
// keeps a fault from hanging the run; it is far beyond any wait a sound run needs,
// so that a slow machine never fails a test.
#pragma once

#include <chrono>
#include <thread>

namespace kel::test_support {

constexpr std::chrono::seconds kStateLimit{30};

// True once `done()` holds; false when it still does not after `limit`.
template <typename Condition>
bool wait_until(Condition done, std::chrono::milliseconds limit = kStateLimit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace kel::test_support
