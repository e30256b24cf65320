// The software listing (SWREGL) of KELVANOR_BENCH_RECORDS packages (10^6 by
// default) to a disk file, against two yardsticks measured in the same run:
//   - the sqlite3 shell writing an equivalent joined listing of the same data
//     (SWREG010.DAT with the publisher and category files attached, the same
//     lookups, licence texts, dates and amounts), and
//   - cat of the finished report to a file: the write limit.
// Each is run in a child process, so that its peak memory is its own.
// Goals: ratio_to_sqlite3 <= 1; memory that does not grow with the file: compare
// anon_MiB (the report's own memory, measured when it ends) across sizes. The peak
// resident size also counts the pages of the data files that the record services
// map into memory, which the system takes back as it needs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "reports/listings.h"
#include "services/records/error_state.h"
#include "services/screen/terminal.h"
#include "support/dataset.h"

extern char** environ;

namespace kel::bench {
namespace {

namespace fs = std::filesystem;

struct Measured {
  double seconds = 0;
  double peak_mib = 0;
  bool ok = false;
};

// Runs `work` in a child process; its wall time and peak resident memory.
template <typename Work>
Measured in_child(Work work) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Measured m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peak_mib = double(usage.ru_maxrss) / 1024.0;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

// The process's own resident memory (heap and stacks, not mapped files), in KiB.
long anonymous_kib() {
  std::ifstream status("/proc/self/status");
  std::string name;
  long kib = 0;
  while (status >> name) {
    if (name == "RssAnon:" && status >> kib) return kib;
    status.ignore(256, '\n');
  }
  return 0;
}

// Runs a program with stdin and stdout redirected to files.
int run_program(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 127;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The same listing from the sqlite3 shell: one joined query in nickname order.
constexpr const char* kSqlListing = R"(ATTACH 'SWPUB010.DAT' AS p;
ATTACH 'SWCAT010.DAT' AS c;
.headers off
.mode list
.output sqlite3_listing.txt
SELECT printf(char(10, 13) || '%-8s %-30s %-10s' || char(13, 10, 13)
              || '   Publisher: %-30s' || char(10, 13) || '   Category: %-30s' || char(10, 13)
              || '   Registration #: %-20s  License: %-5s  Users: %3s' || char(10, 13)
              || '   Purchase Date: %8s  Vendor: %-8s  Replacement: $%8s' || char(13, 10, 13, 13),
              r.NICKNAME, r.PRODUCT, r.VERSION, ifnull(pu.FULLNAME, ''), ifnull(ca.DESCRIPTION, ''),
              r.REGISTERNO,
              CASE r.LICENSE WHEN 'C' THEN 'CPU' WHEN 'U' THEN 'User' WHEN 'N' THEN 'Net'
                             WHEN 'S' THEN 'Site' WHEN 'c' THEN 'Corp' WHEN 'O' THEN 'Other' ELSE '' END,
              CASE r.USERS WHEN 0 THEN '' ELSE r.USERS END,
              CASE r.PURCHASEDATE WHEN 0 THEN ''
                   ELSE strftime('%m/%d/%y', '1800-12-28', '+' || r.PURCHASEDATE || ' days') END,
              r.VENDORID,
              CASE r.PURCHASECOST WHEN 0 THEN '' ELSE printf('%,d.00', r.PURCHASECOST) END)
FROM REG r
LEFT JOIN p.PUB pu ON pu.BY_NICKNAME = r.BY_AUTHOR
LEFT JOIN c.CAT ca ON ca.BY_CATEGORY = r.BY_CATEGORY
ORDER BY r.BY_NICKNAME;
)";

void BM_SoftwareListingToDisk(benchmark::State& state) {
  const std::string data_dir = dataset_dir(shape_for_installations(bench_records() * 10));
  char pattern[] = "/tmp/kel_listing_bench_XXXXXX";
  if (!mkdtemp(pattern)) return state.SkipWithError("no work directory");
  const fs::path work = pattern;
  const std::string report = (work / "SWREGL.TXT").string();

  Measured ours;
  for (auto _ : state) {
    ours = in_child([&] {
      screen::use_headless();
      fs::current_path(data_dir);
      for (auto file : {data::cat_file, data::pub_file, data::reg_file}) {
        file().open();
        if (records::errorcode() != 0) return 2;
      }
      fs::current_path(work);  // the open files stay where they are
      data::REPORT_DEVICE = "SWREGL.TXT";
      reports::produce_report(reports::swregl_report(), false);
      std::ofstream("anon.txt") << anonymous_kib();
      return 0;
    });
    if (!ours.ok) return state.SkipWithError("the report did not run");
    state.SetIterationTime(ours.seconds);
  }

  std::ofstream(work / "listing.sql") << kSqlListing;
  const Measured sqlite = in_child([&] {
    fs::current_path(data_dir);
    return run_program({"sqlite3", "-batch", "SWREG010.DAT"}, (work / "listing.sql").string(), "/dev/null");
  });
  fs::rename(fs::path(data_dir) / "sqlite3_listing.txt", work / "sqlite3_listing.txt");
  const Measured cat = in_child([&] { return run_program({"cat"}, report, (work / "cat.txt").string()); });

  const double mib = double(fs::file_size(report)) / (1 << 20);
  state.counters["packages"] = double(bench_records());
  state.counters["report_MiB"] = mib;
  state.counters["sqlite3_listing_MiB"] = double(fs::file_size(work / "sqlite3_listing.txt")) / (1 << 20);
  state.counters["peak_rss_MiB"] = ours.peak_mib;
  long anon_kib = 0;
  std::ifstream(work / "anon.txt") >> anon_kib;
  state.counters["anon_MiB"] = double(anon_kib) / 1024;
  state.counters["sqlite3_s"] = sqlite.seconds;
  state.counters["sqlite3_peak_rss_MiB"] = sqlite.peak_mib;
  state.counters["cat_s"] = cat.seconds;
  state.counters["ratio_to_sqlite3"] = sqlite.ok ? ours.seconds / sqlite.seconds : 0;
  state.counters["ratio_to_cat"] = cat.ok ? ours.seconds / cat.seconds : 0;
  fs::remove_all(work);
}
BENCHMARK(BM_SoftwareListingToDisk)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kel::bench

BENCHMARK_MAIN();
