// The printer ports LPT1 to LPT4.
//
// No port has hardware behind it. A report to a port is spooled to a temporary
// file while it runs (a print job) and handed to the port when it is complete, so
// that a printer never receives half a report. What a port is connected to is set
// by the environment variable KELVANOR_LPT1 .. KELVANOR_LPT4:
//   - a value that begins with "/", "./" or "../" whose first word is an executable
//     regular file is a command, the rest its arguments; otherwise the value is a
//     device, a FIFO or a regular file that is not executable (created when
//     missing), and the job's bytes are appended to it; anything else there (a
//     folder, a program whose name holds blanks, one of the program's own files)
//     is refused;
//   - any other value is a command: it is split on blanks (no shell is involved)
//     and run with the job's bytes on its standard input;
//   - unset or blank: the command "lp -o raw", the system print spooler, which
//     passes the bytes to the default printer unchanged.
// Handing a job over may take at most KELVANOR_PRINT_TIMEOUT seconds (default 60).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace kel::reports {

// The port a destination name stands for: 1 to 4 for "LPT1" to "LPT4" (in any
// case), 0 for anything else.
int printer_port(std::string_view name);

// The file that report output for a destination name is written to: the spool
// file of the port's open print job, otherwise the name itself.
std::string output_path(std::string_view name);

// The time a job may take to be handed over: KELVANOR_PRINT_TIMEOUT, a whole
// number of seconds above 0; otherwise 60 seconds.
std::chrono::seconds print_timeout();

class PrintJob {
 public:
  // Opens a job on port n (1..4) with an empty spool file; while it lives, output
  // to the port's name goes to that file.
  explicit PrintJob(int port);
  ~PrintJob();  // removes the spool file
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Empty when the spool file was made, else why not, in words.
  const std::string& error() const { return error_; }
  const std::string& spool_path() const { return path_; }

  // Hands the spooled bytes to the port. While the port takes them, `go_on` is
  // asked every few hundredths of a second; when it says no, or the time limit has
  // passed, the command (or the write to the device) is ended and the job
  // abandoned. Empty on success, else why the job was not printed, in words.
  std::string submit(const std::function<bool()>& go_on);

 private:
  int port_;
  std::string path_;
  std::string error_;
};

}  // namespace kel::reports
