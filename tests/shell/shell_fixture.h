// The shell's cases run headless, each in a fresh temporary directory, with the
// globals, the data files and the clock at their start.
#pragma once

#include "support/headless_test.h"
#include "support/recording_terminal.h"

namespace kel::shell::testing {

using RecordingTerminal = test_support::RecordingTerminal;
using ShellTest = test_support::HeadlessTest<RecordingTerminal>;

}  // namespace kel::shell::testing
