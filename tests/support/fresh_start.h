// The program as it is when it starts: no data file open, every global blank, and a
// new headless terminal of type T with the screen services reset. Behaviour tests
// call it before each case.
#pragma once

#include <memory>

#include "data/globals.h"
#include "data/records.h"
#include "dialogs/status_line.h"
#include "services/screen/terminal.h"

namespace kel::test_support {

template <typename T>
T& fresh_start() {
  data::close_all_files();
  data::reset_globals();
  dialogs::reset_status_line();
  auto terminal = std::make_unique<T>();
  T& installed = *terminal;
  screen::set_terminal(std::move(terminal));
  screen::reset_screen_state();
  return installed;
}

}  // namespace kel::test_support
