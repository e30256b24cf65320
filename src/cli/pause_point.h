// Points where a test holds the program to act at an exact step of a command (a
// write by another program between two steps of an import) without waiting for a
// time. With KELVANOR_PAUSE=<name>:<out>:<in>, where <out> and <in> are pipe
// descriptors the program inherited from the test, reaching the point <name> writes
// one byte to <out>, then waits until a byte, or the end, can be read from <in>.
// Without the variable, or at any other point, nothing happens.
#pragma once

#include <string_view>

namespace kel::cli {

void pause_point(std::string_view name);

}  // namespace kel::cli
