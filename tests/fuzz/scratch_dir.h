// The directory a fuzz target works in: its own, made once, entered for one input
// and left again, so that libFuzzer's relative corpus paths keep working.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace kel::fuzz {

class InScratchDir {
 public:
  InScratchDir() : back_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    static const std::string dir = [] {
      std::string pattern = "/tmp/kelvanor-fuzz-XXXXXX";
      return mkdtemp(pattern.data()) ? pattern : std::string();
    }();
    entered_ = back_ >= 0 && !dir.empty() && chdir(dir.c_str()) == 0;
  }
  ~InScratchDir() {
    if (entered_ && fchdir(back_) != 0) abort();
    if (back_ >= 0) ::close(back_);
  }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;
  bool entered() const { return entered_; }

 private:
  int back_;
  bool entered_ = false;
};

}  // namespace kel::fuzz
