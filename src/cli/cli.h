// The command line: kelvanor with arguments runs one subcommand over the data files
// of the current directory (or of --dir DIR) and ends; without arguments the
// program starts its screens (main.cpp).
#pragma once

namespace kel::cli {

// What run_command_line returns when the arguments ask for the screens (only
// --database was given).
constexpr int kStartScreens = -1;

// Parses the arguments, runs the subcommand and returns the exit status (0 done,
// 1 problems found or rows refused, 2 bad usage, 3 could not be done), or
// kStartScreens.
int run_command_line(int argc, char** argv);

// Ends the program with a subcommand's status. A command that only read SQLite data
// files leaves what it holds of them to the system, released at once; any other
// closes its files in order first.
[[noreturn]] void end_program(int status);

}  // namespace kel::cli
