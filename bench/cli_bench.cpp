// The command line beside the sqlite3 shell on the installation file of a data set of
// KELVANOR_BENCH_RECORDS installations (10^6 unless it says otherwise). Each
// comparison runs two whole processes in turn (support/paired.h: alternating order,
// medians of KELVANOR_BENCH_ROUNDS rounds, 5 by default): the program built beside
// this one, as a user runs it, and the sqlite3 shell.
//   export  kelvanor export --table installations, against the shell's ".mode csv"
//           of the same columns in the same key order (the two files must be the
//           same bytes). Goal: ours/sqlite3 <= 1.
//   import  kelvanor import of that CSV into an empty installation file (beside the
//           other four files, which it checks the rows against), against the
//           shell's ".import" into a copy of the same empty file: the same table with
//           the same indexes and triggers. The shell is given every column of the
//           table in its CSV, the key columns and record numbers included, since it
//           cannot make them. Every round starts from fresh copies, made before it
//           and not timed. Goal: ours/sqlite3 <= 2.
//   check   kelvanor check, against one shell process running PRAGMA
//           integrity_check on each of the five files. Goal: ours/sqlite3 <= 3.
// Each line gives both ratios, of wall time and of CPU time; the goals are of wall
// time. Every output goes to a scratch directory, removed at the end. The run fails
// (exit 1) when a side fails or the two sides' results disagree.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/records.h"
#include "support/dataset.h"
#include "support/paired.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT", "SWSBS010.DAT"};
const char* const kInstallations = "SWSBS010.DAT";

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The records of the installation table of a file; -1 when it cannot be read.
int64_t installations_in(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* count = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM SBS", -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW) {
    n = sqlite3_column_int64(count, 0);
  }
  sqlite3_finalize(count);
  sqlite3_close(db);
  return n;
}

// A file and its write-ahead log gone, so that a copy can take its place.
void remove_database(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

struct Bench {
  fs::path kelvanor;  // built beside this program
  fs::path data;      // the data set
  fs::path scratch;
  int64_t records = 0;
  int rounds = 5;
  bool failed = false;

  fs::path at(const std::string& name) const { return scratch / name; }

  // Ours: the program with `args`, its standard output and error kept in the scratch
  // directory.
  Side ours(std::vector<std::string> args) const {
    Side side;
    side.name = "ours";
    side.argv = {kelvanor.string()};
    side.argv.insert(side.argv.end(), args.begin(), args.end());
    side.out = at("ours-stdout.txt").string();
    side.err = at("ours-stderr.txt").string();
    return side;
  }

  // The shell on `database`, running `commands` (dot commands and SQL, in turn).
  Side shell(const fs::path& database, std::vector<std::string> commands, const std::string& out) const {
    Side side;
    side.name = "sqlite3";
    side.argv = {"sqlite3", "-batch", "-bail", database.string()};
    side.argv.insert(side.argv.end(), commands.begin(), commands.end());
    side.out = out;
    side.err = at("shell-stderr.txt").string();
    return side;
  }

  void complain(const std::string& what) {
    std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
    failed = true;
  }

  // Runs ours and the shell side by side and prints their line.
  void compare(const char* name, double goal, const Side& our_side, const Side& shell_side) {
    const std::vector<SideResult> r = run_paired({our_side, shell_side}, rounds);
    if (!r[0].ok) complain(std::string(name) + ": ours failed (see " + our_side.err + ")");
    if (!r[1].ok) complain(std::string(name) + ": the sqlite3 shell failed (see " + shell_side.err + ")");
    const double wall = r[0].seconds / r[1].seconds, cpu = r[0].cpu / r[1].cpu;
    std::printf("%-7s %9lld %9.3f %9.3f %7.2f %8.3f %8.3f %7.2f   <= %.0f %s\n", name, static_cast<long long>(records),
                r[0].seconds, r[1].seconds, wall, r[0].cpu, r[1].cpu, cpu, goal, wall <= goal ? "met" : "NOT MET");
    std::fflush(stdout);
  }

  void export_installations() {
    const fs::path ours_csv = at("ours.csv"), shell_csv = at("shell.csv");
    compare("export", 1, ours({"--dir", data.string(), "export", ours_csv.string(), "--table", "installations"}),
            shell(data / kInstallations,
                  {".mode csv", ".headers on", "SELECT SOFTWARE, SYSTEMID FROM SBS ORDER BY BY_SOFTWARE"},
                  shell_csv.string()));
    if (file_text(ours_csv) != file_text(shell_csv)) complain("export: ours and the shell's CSV differ");
  }

  void import_installations() {
    // The empty installation file as the program makes it.
    const fs::path empty = at("empty.DAT");
    {
      data::SbsRecord buffer;
      records::IndexedFile file(data::sbs_layout(), &buffer, empty.string());
      file.create();
      file.close();
    }
    // The program's CSV (the export's), and the shell's with every column.
    const fs::path ours_csv = at("ours.csv"), shell_csv = at("shell-all.csv");
    if (!run_paired({shell(data / kInstallations, {".mode csv", "SELECT * FROM SBS"}, shell_csv.string())}, 1)[0].ok)
      return complain("import: the sqlite3 shell cannot write the CSV of every column");

    const fs::path ours_dir = at("ours-import"), shell_dir = at("shell-import");
    fs::create_directories(ours_dir);
    fs::create_directories(shell_dir);
    Side our_side = ours({"--dir", ours_dir.string(), "import", ours_csv.string(), "--table", "installations"});
    our_side.before = [&] {
      for (const char* name : kFiles) {
        remove_database(ours_dir / name);
        fs::copy_file(name == std::string(kInstallations) ? empty : data / name, ours_dir / name);
      }
    };
    Side shell_side = shell(shell_dir / kInstallations, {".import --csv " + shell_csv.string() + " SBS"},
                            at("shell-stdout.txt").string());
    shell_side.before = [&] {
      remove_database(shell_dir / kInstallations);
      fs::copy_file(empty, shell_dir / kInstallations);
    };
    compare("import", 2, our_side, shell_side);
    for (const fs::path& dir : {ours_dir, shell_dir}) {
      if (const int64_t n = installations_in(dir / kInstallations); n != records)
        complain("import: " + (dir / kInstallations).string() + " holds " + std::to_string(n) + " installations");
    }
  }

  void check() {
    // The four other files attached to the installation file's connection.
    std::vector<std::string> attach, commands;
    for (const char* name : kFiles) {
      if (name == std::string(kInstallations)) continue;
      const std::string schema = "f" + std::to_string(attach.size());
      attach.push_back("ATTACH '" + (data / name).string() + "' AS " + schema);
      commands.push_back("PRAGMA " + schema + ".integrity_check");
    }
    commands.insert(commands.begin(), attach.begin(), attach.end());
    commands.push_back("PRAGMA main.integrity_check");
    Side our_side = ours({"--dir", data.string(), "check"});
    our_side.passing_status = 1;  // the data set has licences over-used, on purpose
    compare("check", 3, our_side, shell(data / kInstallations, commands, at("integrity.txt").string()));
    if (file_text(at("integrity.txt")) != "ok\nok\nok\nok\nok\n") complain("check: the shell finds a file damaged");
    if (file_text(at("ours-stdout.txt")).find("The inventory is whole.") == std::string::npos)
      complain("check: ours does not find the inventory whole");
  }
};

int run_all() {
  Bench bench;
  bench.kelvanor = program_beside("cli_bench");
  if (bench.kelvanor.empty()) return 1;
  const DatasetShape shape = shape_for_installations(bench_records());
  bench.records = shape.installations();
  bench.data = dataset_dir(shape);
  bench.scratch = scratch_directory("cli_bench");
  if (bench.scratch.empty()) return 1;
  bench.rounds = bench_rounds(5);

  std::printf("whole processes, median of %d rounds; the goals are of wall time\n", bench.rounds);
  std::printf("%-7s %9s %9s %9s %7s %8s %8s %7s   %s\n", "command", "records", "ours s", "sqlite3 s", "wall x",
              "our CPU", "sh CPU", "CPU x", "goal");
  bench.export_installations();
  bench.import_installations();
  bench.check();
  fs::remove_all(bench.scratch);
  return bench.failed ? 1 : 0;
}

}  // namespace
}  // namespace kel::bench

int main() { return kel::bench::run_all(); }
