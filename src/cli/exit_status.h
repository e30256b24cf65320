// The exit statuses of the subcommands.
#pragma once

namespace kel::cli {

enum ExitStatus : int {
  kDone = 0,      // done, nothing wrong
  kProblems = 1,  // done, problems found or rows refused
  kUsage = 2,     // bad usage
  kFailed = 3,    // could not be done: a file that cannot be opened or written
};

}  // namespace kel::cli
