// The command line beside the sqlite3 shell on the same installation file (10^6
// records unless KELVANOR_BENCH_RECORDS says otherwise). Goals: export no slower
// than the shell's ".mode csv" of the table; import within 2x of the shell's
// ".import" into an empty table; check within 3x of a bare PRAGMA integrity_check of
// the five files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "data/records.h"
#include "support/dataset.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;

const std::string& data_dir() {
  static const std::string dir = dataset_dir(shape_for_installations(bench_records()));
  return dir;
}

// A scratch directory for the outputs, and the CSV of the installations once.
const fs::path& work_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "kelvanor-cli-bench";
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// One command line in a process of its own, as a user runs it: the command line
// keeps per-run settings (reading only, the change history's command) and closes
// standard output at its end. What it prints goes to /dev/null.
int kelvanor(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>("kelvanor")};
  for (std::string& a : args) argv.push_back(a.data());
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    _exit(cli::run_command_line(int(argv.size()), argv.data()));
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 127;
  return WEXITSTATUS(status);
}

void shell(const std::string& command, benchmark::State& state) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

const std::string& installations_csv() {
  static const std::string csv = [] {
    const std::string path = (work_dir() / "installations.csv").string();
    kelvanor({"--dir", data_dir(), "export", path, "--table", "installations"});
    return path;
  }();
  return csv;
}

void BM_ExportInstallations(benchmark::State& state) {
  const std::string out = (work_dir() / "export.csv").string();
  for (auto _ : state) {
    if (kelvanor({"--dir", data_dir(), "export", out, "--table", "installations"}) != 0)
      state.SkipWithError("export failed");
  }
}
BENCHMARK(BM_ExportInstallations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShellExportInstallations(benchmark::State& state) {
  const std::string command = "sqlite3 '" + data_dir() + "/SWSBS010.DAT' '.mode csv' '.headers on' '.output " +
                              (work_dir() / "shell.csv").string() + "' 'SELECT * FROM SBS'";
  for (auto _ : state) shell(command, state);
}
BENCHMARK(BM_ShellExportInstallations)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into an empty installation file beside the full package and system files.
void BM_ImportInstallations(benchmark::State& state) {
  const fs::path dir = work_dir() / "import";
  fs::create_directories(dir);
  for (const char* name : {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT"})
    fs::copy_file(fs::path(data_dir()) / name, dir / name, fs::copy_options::overwrite_existing);
  const std::string csv = installations_csv();
  for (auto _ : state) {
    state.PauseTiming();
    {
      // CREATE never replaces a file, and the last round left this one full.
      const std::string path = (dir / "SWSBS010.DAT").string();
      records::IndexedFile::remove(path);
      data::SbsRecord buffer;
      records::IndexedFile empty(data::sbs_layout(), &buffer, path);
      empty.create();
    }
    state.ResumeTiming();
    if (kelvanor({"--dir", dir.string(), "import", csv, "--table", "installations"}) != 0)
      state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportInstallations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShellImportInstallations(benchmark::State& state) {
  const std::string db = (work_dir() / "shell.db").string();
  const std::string command = "sqlite3 '" + db + "' '.import --csv " + installations_csv() + " SBS'";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db);
    state.ResumeTiming();
    shell(command, state);
  }
}
BENCHMARK(BM_ShellImportInstallations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Check(benchmark::State& state) {
  for (auto _ : state) {
    if (kelvanor({"--dir", data_dir(), "check"}) > 1) state.SkipWithError("check failed");
  }
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IntegrityCheckOfTheFiles(benchmark::State& state) {
  std::string command = "true";
  for (const char* name : {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT", "SWSBS010.DAT"})
    command += " && sqlite3 '" + data_dir() + "/" + name + "' 'PRAGMA integrity_check' >/dev/null";
  for (auto _ : state) shell(command, state);
}
BENCHMARK(BM_IntegrityCheckOfTheFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();
