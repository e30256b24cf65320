#include "reports/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/fixed_string.h"

extern char** environ;

namespace kel::reports {
namespace {

constexpr const char* kDefaultCommand = "lp -o raw";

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

// Copies the whole of `from` to the end of the open descriptor `to`.
int copy_all(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buffer + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += w;
    }
  }
}

std::string append_to_file(const std::string& spool, const std::string& target) {
  int in = ::open(spool.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return "cannot read the spool file (" + system_text(errno) + ")";
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return "cannot write " + target + " (" + system_text(e) + ")";
  }
  int e = copy_all(in, out);
  ::close(in);
  if (::close(out) != 0 && e == 0) e = errno;
  return e ? "cannot write " + target + " (" + system_text(e) + ")" : "";
}

// The first line the command wrote to its standard error, if any.
std::string first_line(std::FILE* f) {
  std::rewind(f);
  char line[160];
  if (!std::fgets(line, sizeof line, f)) return "";
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Runs the command without a shell: the job on its standard input, its standard
// output thrown away (it would land on the screen), its standard error kept for
// the message.
std::string run_command(const std::string& spool, const std::string& command) {
  std::vector<std::string> words = split_on_blanks(command);
  if (words.empty()) return "no command is set";
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::FILE* errors = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, spool.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors) posix_spawn_file_actions_adddup2(&actions, fileno(errors), 2);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (errors) std::fclose(errors);
    return "cannot run " + words[0] + " (" + system_text(rc) + ")";
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::string said = errors ? first_line(errors) : "";
  if (errors) std::fclose(errors);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  std::string why = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                      : "ended by signal " + std::to_string(WTERMSIG(status));
  return command + " refused the job (" + why + ")" + (said.empty() ? "" : ": " + said);
}

// What port n (1..4) is connected to: its environment setting, or the default.
std::string port_setting(int port) {
  std::string variable = "KELVANOR_LPT" + std::to_string(port);
  const char* value = std::getenv(variable.c_str());
  std::string_view setting = value ? trim(value) : "";
  return setting.empty() ? kDefaultCommand : std::string(setting);
}

}  // namespace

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

std::string PrintJob::submit() {
  if (!error_.empty()) return error_;
  std::string setting = port_setting(port_);
  return is_path(setting) ? append_to_file(path_, setting) : run_command(path_, setting);
}

}  // namespace kel::reports
