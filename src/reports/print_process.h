// The process that takes a print job off the program's hands: a spooler command, or
// a child of ours that writes the job to a file or device. Each runs in a process
// group of its own, so that ending it also ends whatever it started, and the
// program waits for it without ever blocking: a command that hangs, or a device
// that takes no bytes, can be abandoned.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "reports/own_files.h"

namespace kel::reports {

// The exit status of a writing child whose target is one of the program's own files.
constexpr int kOwnFileStatus = 255;

// Starts `argv` (looked up on PATH unless it names a path) with `input` as its
// standard input, its standard output thrown away and its standard error into
// `errors_fd`. The pid, or -1 with `error` set to the errno.
pid_t start_command(const std::vector<std::string>& argv, const std::string& input, int errors_fd, int& error);

// Starts a child that appends what remains of `from_fd` to `target` (created when
// missing) and exits with 0, the errno of a failure, or kOwnFileStatus when the file
// opened is one of `own`. The pid, or -1 with `error` set.
pid_t start_append(int from_fd, const std::string& target, const std::vector<FileId>& own, int& error);

struct ProcessEnd {
  enum Kind { kExited, kAbandoned, kTimedOut } kind;
  int status;  // as waitpid gives it, when kExited
};

// Waits for `pid`, asking `go_on` every few hundredths of a second. When it says no,
// or `limit` has passed, the process group is ended (SIGTERM, then SIGKILL after a
// grace period) and reaped.
ProcessEnd wait_or_end(pid_t pid, std::chrono::milliseconds limit, const std::function<bool()>& go_on);

}  // namespace kel::reports
