// Ending the program from anywhere. end_program unwinds to the root procedure (which
// restores the terminal and exits with the code) by throwing ProgramEnd; tests catch
// it to see how the program ended. Nothing in the program catches it on the way.
#pragma once

namespace kel {

struct ProgramEnd {
  int exit_code;
};

[[noreturn]] void end_program(int exit_code);

}  // namespace kel
