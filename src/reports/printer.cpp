#include "reports/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reports/own_files.h"
#include "reports/print_process.h"
#include "services/fixed_string.h"

namespace kel::reports {
namespace {

constexpr const char* kDefaultCommand = "lp -o raw";
constexpr std::chrono::seconds kDefaultTimeout{60};
constexpr long long kLongestTimeout = 1'000'000'000;
// Of what a command says on its standard error, the box shows the first line, up to
// this many characters (a runaway line would not fit the screen).
constexpr size_t kMostSaid = 500;

// The open job of each port (index 1..4).
PrintJob* g_jobs[5] = {};

std::string system_text(int errnum) { return std::strerror(errnum); }

bool is_path(std::string_view setting) {
  return setting.starts_with("/") || setting.starts_with("./") || setting.starts_with("../");
}

std::vector<std::string> split_on_blanks(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool is_executable(const std::string& path, const struct stat& st) {
  return S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && is_executable(path, st);
}

// Where a port's jobs go.
struct Connection {
  enum Kind { kCommand, kFile, kRefused } kind;
  std::vector<std::string> command{};  // kCommand: the program and its arguments
  std::string why{};                   // kRefused: in words
};

// Users name a spooler by its path ("/usr/bin/lpr") as often as by its name, and a
// program's file must never be appended to.
Connection connection_of(const std::string& setting) {
  std::vector<std::string> words = split_on_blanks(setting);
  if (!is_path(setting) || is_executable_file(words[0])) return {Connection::kCommand, words};
  struct stat st;
  if (stat(setting.c_str(), &st) != 0) return {Connection::kFile};  // created, or the write tells why not
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) return {Connection::kFile};
  if (S_ISREG(st.st_mode) && !is_executable(setting, st)) return {Connection::kFile};
  if (S_ISDIR(st.st_mode)) return {Connection::kRefused, {}, setting + " is a folder, not a file, device or program"};
  if (S_ISREG(st.st_mode))
    return {Connection::kRefused, {}, "cannot run " + setting + ": a program to run may have no blank in its name"};
  return {Connection::kRefused, {}, setting + " is not a file, device or program"};
}

std::string abandoned(ProcessEnd::Kind why, const std::string& what) {
  if (why == ProcessEnd::kAbandoned) return "the job was abandoned at Ctrl-Esc and " + what + " was ended";
  const auto limit = print_timeout().count();
  return "the job was abandoned after " + std::to_string(limit) + (limit == 1 ? " second" : " seconds") +
         " (KELVANOR_PRINT_TIMEOUT) and " + what + " was ended";
}

// The child writes, so that a device or FIFO that takes no bytes can be abandoned
// like a command that hangs.
std::string append_to_file(const std::string& spool, const std::string& target, const std::function<bool()>& go_on) {
  int in = ::open(spool.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return "cannot read the spool file (" + system_text(errno) + ")";
  int error = 0;
  pid_t pid = start_append(in, target, own_files(), error);
  ::close(in);
  if (pid < 0) return "cannot write " + target + " (" + system_text(error) + ")";
  ProcessEnd end = wait_or_end(pid, print_timeout(), go_on);
  if (end.kind != ProcessEnd::kExited) return abandoned(end.kind, "the writing to " + target);
  if (!WIFEXITED(end.status)) return "cannot write " + target + " (ended by signal " + std::to_string(WTERMSIG(end.status)) + ")";
  int code = WEXITSTATUS(end.status);
  if (code == kOwnFileStatus) return "cannot overwrite a data file (" + target + ")";
  return code == 0 ? "" : "cannot write " + target + " (" + system_text(code) + ")";
}

// The first line the command wrote to its standard error, if any.
std::string first_line(std::FILE* f) {
  std::rewind(f);
  std::string text;
  for (int ch; text.size() < kMostSaid && (ch = std::fgetc(f)) != EOF && ch != '\n';) text += char(ch);
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// The job on the command's standard input, its standard output thrown away (it
// would land on the screen), its standard error kept for the message.
std::string run_command(const std::string& spool, const std::string& setting, const std::vector<std::string>& argv,
                        const std::function<bool()>& go_on) {
  std::FILE* errors = std::tmpfile();
  int error = 0;
  pid_t pid = start_command(argv, spool, errors ? fileno(errors) : -1, error);
  if (pid < 0) {
    if (errors) std::fclose(errors);
    return "cannot run " + argv[0] + " (" + system_text(error) + ")";
  }
  ProcessEnd end = wait_or_end(pid, print_timeout(), go_on);
  std::string said = errors ? first_line(errors) : "";
  if (errors) std::fclose(errors);
  if (end.kind != ProcessEnd::kExited) return abandoned(end.kind, setting);
  if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) return "";
  std::string why = WIFEXITED(end.status) ? "exit status " + std::to_string(WEXITSTATUS(end.status))
                                          : "ended by signal " + std::to_string(WTERMSIG(end.status));
  return setting + " refused the job (" + why + ")" + (said.empty() ? "" : ": " + said);
}

// What port n (1..4) is connected to: its environment setting, or the default.
std::string port_setting(int port) {
  std::string variable = "KELVANOR_LPT" + std::to_string(port);
  const char* value = std::getenv(variable.c_str());
  std::string_view setting = value ? trim(value) : "";
  return setting.empty() ? kDefaultCommand : std::string(setting);
}

}  // namespace

std::chrono::seconds print_timeout() {
  const char* value = std::getenv("KELVANOR_PRINT_TIMEOUT");
  std::string_view text = value ? trim(value) : "";
  long long n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc() && end == text.data() + text.size() && n > 0 && n <= kLongestTimeout)
    return std::chrono::seconds(n);
  return kDefaultTimeout;
}

int printer_port(std::string_view name) {
  std::string n = upper(name);
  if (n.size() == 4 && n.starts_with("LPT") && n[3] >= '1' && n[3] <= '4') return n[3] - '0';
  return 0;
}

std::string output_path(std::string_view name) {
  int port = printer_port(name);
  if (port && g_jobs[port]) return g_jobs[port]->spool_path();
  return std::string(name);
}

PrintJob::PrintJob(int port) : port_(port) {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(dir && *dir ? dir : "/tmp") + "/kelvanor-lpt" + std::to_string(port) + "-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error_ = "cannot make a spool file in " + std::string(dir && *dir ? dir : "/tmp") + " (" +
             system_text(errno) + ")";
    return;
  }
  ::close(fd);
  path_ = pattern;
  g_jobs[port_] = this;
}

PrintJob::~PrintJob() {
  if (g_jobs[port_] == this) g_jobs[port_] = nullptr;
  if (!path_.empty()) std::remove(path_.c_str());
}

std::string PrintJob::submit(const std::function<bool()>& go_on) {
  if (!error_.empty()) return error_;
  const std::string setting = port_setting(port_);
  const Connection to = connection_of(setting);
  switch (to.kind) {
    case Connection::kCommand:
      return run_command(path_, setting, to.command, go_on);
    case Connection::kFile:
      return append_to_file(path_, setting, go_on);
    case Connection::kRefused:
      break;
  }
  return to.why;
}

}  // namespace kel::reports
