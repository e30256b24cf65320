// The headless terminal that also keeps the screen as it was each time the program
// waited for a key. Windows close while a run unwinds, so the screen the user saw is
// only known at the wait.
#pragma once

#include <vector>

#include "services/screen/grid.h"
#include "services/screen/terminal.h"

namespace kel::test_support {

class RecordingTerminal : public screen::HeadlessTerminal {
 public:
  int read_key() override {
    seen.push_back(screen::grid());
    at_wait(int(seen.size()));
    return HeadlessTerminal::read_key();
  }
  std::vector<screen::Grid> seen;

 protected:
  // Runs at the program's n-th wait for a key (from 1), before the key is taken.
  virtual void at_wait(int /*n*/) {}
};

}  // namespace kel::test_support
