// A thread for work beside the caller's, started on another processor.
//
// Linux queues a new thread on the processor of the thread that made it, and
// moves it only when it balances the load: while the caller works on, the new
// thread waits (here 1-4 ms, when a structural check or a batch read ahead takes
// about as long). Kept off the caller's processor until it runs, it starts on
// an idle one at once (0.2-0.3 ms); it then may run anywhere the program may.
#pragma once

#include <functional>
#include <thread>

namespace kel::records {

std::thread start_elsewhere(std::function<void()> work);

}  // namespace kel::records
