// The exit statuses of the subcommands.
#pragma once

#include <cstdio>
#include <string>

namespace kel::cli {

enum ExitStatus : int {
  kDone = 0,      // done, nothing wrong
  kProblems = 1,  // done, problems found or rows refused
  kUsage = 2,     // bad usage
  kFailed = 3,    // could not be done: a file that cannot be opened or written
};

// Says on standard error, in one line, why the subcommand ends; gives back `status`.
inline int fail(const std::string& why, ExitStatus status = kFailed) {
  std::fprintf(stderr, "kelvanor: %s\n", why.c_str());
  return status;
}

}  // namespace kel::cli
