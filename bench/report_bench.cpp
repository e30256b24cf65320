// Reports at the speed of the disk. Each case runs at KELVANOR_BENCH_RECORDS records
// of the file it walks (10^6 by default) and is measured beside two yardsticks in
// the same run, each in a process of its own:
//   - the sqlite3 shell doing the same work: one query joining the same files in the
//     same order and formatting the same fields with printf (for the key rebuild,
//     recomputing the key columns and recreating their indexes), and
//   - cat of the report's own output to a file (for the rebuild, of the data file):
//     the write limit.
// Goals: ratio_to_sqlite3 < 1, ratio_to_cat <= 5, and memory that does not grow with
// the files (anon_MiB, the process's own memory when it ends, across sizes; the peak
// resident size also counts the pages of the data files mapped into memory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/records.h"
#include "reports/limits.h"
#include "reports/listings.h"
#include "reports/special_reports.h"
#include "services/records/error_state.h"
#include "services/screen/terminal.h"
#include "support/child_process.h"
#include "support/dataset.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;
using FileOf = records::IndexedFile& (*)();

const std::string kLicence =
    "CASE r.LICENSE WHEN 'C' THEN 'CPU' WHEN 'U' THEN 'User' WHEN 'N' THEN 'Net' WHEN 'S' THEN 'Site' "
    "WHEN 'c' THEN 'Corp' WHEN 'O' THEN 'Other' ELSE '' END";
const std::string kUsers = "CASE r.USERS WHEN 0 THEN '' ELSE r.USERS END";
const std::string kDate =
    "CASE r.PURCHASEDATE WHEN 0 THEN '' "
    "ELSE strftime('%m/%d/%y', '1800-12-28', '+' || r.PURCHASEDATE || ' days') END";
const std::string kCost = "CASE r.PURCHASECOST WHEN 0 THEN '' ELSE printf('%,d.00', r.PURCHASECOST) END";
std::string phone(const char* column) { return "substr(ifnull(p." + std::string(column) + ", ''), 1, 12)"; }

const std::string kSwreglSql =
    "ATTACH 'SWPUB010.DAT' AS pub; ATTACH 'SWCAT010.DAT' AS cat;\n"
    "SELECT printf(char(10, 13) || '%-8s %-30s %-10s' || char(13, 10, 13)"
    " || '   Publisher: %-30s' || char(10, 13) || '   Category: %-30s' || char(10, 13)"
    " || '   Registration #: %-20s  License: %-5s  Users: %3s' || char(10, 13)"
    " || '   Purchase Date: %8s  Vendor: %-8s  Replacement: $%8s' || char(13, 10, 13, 13),"
    " r.NICKNAME, r.PRODUCT, r.VERSION, ifnull(p.FULLNAME, ''), ifnull(c.DESCRIPTION, ''), r.REGISTERNO, " +
    kLicence + ", " + kUsers + ", " + kDate + ", r.VENDORID, " + kCost +
    ")\nFROM REG r LEFT JOIN pub.PUB p ON p.BY_NICKNAME = r.BY_AUTHOR"
    " LEFT JOIN cat.CAT c ON c.BY_CATEGORY = r.BY_CATEGORY ORDER BY r.BY_NICKNAME;\n";

const std::string kSwregrvSql =
    "SELECT printf('%-8s %-30s %-10s  %-8s  %8s  %8s' || char(13, 10, 13), r.NICKNAME, r.PRODUCT, r.VERSION,"
    " r.VENDORID, " + kDate + ", " + kCost + ")\nFROM REG r ORDER BY r.BY_NICKNAME;\n"
    "SELECT printf('%54sReport Total    $%,d.00', '', sum(PURCHASECOST)) FROM REG;\n";

// One row per installation, with its system/user's and package's blocks.
const std::string kSwsupluSql =
    "ATTACH 'SWUSE010.DAT' AS use; ATTACH 'SWREG010.DAT' AS reg; ATTACH 'SWPUB010.DAT' AS pub;\n"
    "SELECT printf('System/User: %-30s' || char(10, 13) || '%-30s  Version: %-10s  License: %-5s  Users: %3s'"
    " || char(10, 13) || '  Registration # %-20s' || char(10, 13) || '  Publisher: %-30s' || char(10, 13)"
    " || '    Sales:%-12s  Support:%-12s  Fax:%-12s  BBS:%-12s' || char(13, 10, 13),"
    " ifnull(u.DESCRIPTION, ''), ifnull(r.PRODUCT, ''), ifnull(r.VERSION, ''), " + kLicence + ", " + kUsers +
    ", ifnull(r.REGISTERNO, ''), ifnull(p.FULLNAME, ''), " + phone("SALES") + ", " + phone("SUPPORT") + ", " +
    phone("FAXSUPPORT") + ", " + phone("BBSYSTEM") +
    ")\nFROM SBS s LEFT JOIN use.USE u ON u.BY_SYSTEMID = substr(s.BY_SYSTEMID, 1, 8)"
    " LEFT JOIN reg.REG r ON r.BY_NICKNAME = substr(s.BY_SOFTWARE, 1, 8)"
    " LEFT JOIN pub.PUB p ON p.BY_NICKNAME = r.BY_AUTHOR ORDER BY s.BY_SYSTEMID;\n";

// BUILD of the installation file: every key column recomputed, every index recreated.
const std::string kBuildSql =
    "BEGIN; DROP INDEX \"SBS_BY_SOFTWARE\"; DROP INDEX \"SBS_BY_SYSTEMID\";\n"
    "UPDATE SBS SET BY_SOFTWARE = CAST(upper(printf('%-8s%-8s', SOFTWARE, SYSTEMID)) AS BLOB),"
    " BY_SYSTEMID = CAST(upper(printf('%-8s%-8s', SYSTEMID, SOFTWARE)) AS BLOB);\n"
    "CREATE UNIQUE INDEX \"SBS_BY_SOFTWARE\" ON SBS (BY_SOFTWARE);\n"
    "CREATE UNIQUE INDEX \"SBS_BY_SYSTEMID\" ON SBS (BY_SYSTEMID);\nCOMMIT;\n";

struct Case {
  const char* name;
  bool walks_installations;  // else the software file
  const char* main_file;     // the sqlite3 shell's main database
  // For work that writes the file: what another program writes to it first (so that
  // BUILD cannot take the keys as current); ours and the shell then each work on a
  // copy of their own. Empty for the reports, which only read.
  std::string other_program_writes;
  std::string sql;
  // Ours, in a child whose current directory holds the files it uses: opens them,
  // then writes its output (if any) in `work`; returns 0.
  std::function<int(const fs::path& work)> run;
};

int open_files(const std::vector<FileOf>& files) {
  for (FileOf file : files) {
    file().open();
    if (records::errorcode() != 0) {
      std::fprintf(stderr, "%s: %s\n", std::string(file().layout().file_name).c_str(), records::error().c_str());
      return 2;
    }
  }
  return 0;
}

constexpr const char* kOutput = "OURS.TXT";  // REPORT_DEVICE holds 30 characters

std::function<int(const fs::path&)> report(const reports::ReportDef& (*def)(), std::vector<FileOf> files) {
  return [def, files](const fs::path& work) {
    if (int rc = open_files(files)) return rc;
    fs::current_path(work);  // the open files stay where they are
    data::REPORT_DEVICE = kOutput;
    reports::produce_report(def(), false);
    return 0;
  };
}

int swsuplu(const fs::path& work) {
  const reports::Limits unbounded;  // as the limits window leaves two blank limits
  data::LIMIT_FROM = unbounded.from;
  data::LIMIT_TO = unbounded.to;
  return report(reports::swsuplu_report, {data::pub_file, data::reg_file, data::use_file, data::sbs_file})(work);
}

// BUILD rewrites every key column of the file.
int build_installations(const fs::path&) {
  if (int rc = open_files({data::sbs_file})) return rc;
  data::sbs_file().build();
  return records::errorcode() == 0 ? 0 : 3;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"SWREGL", false, "SWREG010.DAT", "", kSwreglSql,
       report(reports::swregl_report, {data::cat_file, data::pub_file, data::reg_file})},
      {"SWREGRV", false, "SWREG010.DAT", "", kSwregrvSql, report(reports::swregrv_report, {data::reg_file})},
      {"SWSUPLU", true, "SWSBS010.DAT", "", kSwsupluSql, swsuplu},
      {"BUILD_installations", true, "SWSBS010.DAT", "UPDATE SBS SET RECNO = RECNO WHERE RECNO = 1;\n", kBuildSql,
       build_installations},
  };
  return all;
}

void BM_Report(benchmark::State& state, const Case* c) {
  const int64_t n = bench_records();
  const fs::path data_dir = dataset_dir(shape_for_installations(c->walks_installations ? n : n * 10));
  char pattern[] = "/tmp/kel_report_bench_XXXXXX";
  if (!mkdtemp(pattern)) return state.SkipWithError("no work directory");
  const fs::path work = pattern;
  struct Removed {
    const fs::path& dir;
    ~Removed() { fs::remove_all(dir); }
  } removed{work};  // on every way out, copies of the data files included
  const bool rebuild = !c->other_program_writes.empty();
  const fs::path ours_dir = rebuild ? work / "ours" : data_dir, shell_dir = rebuild ? work / "shell" : data_dir;
  if (rebuild) {
    for (const fs::path& dir : {ours_dir, shell_dir}) {
      fs::create_directory(dir);
      fs::copy_file(data_dir / c->main_file, dir / c->main_file);
    }
    const fs::path touch = work / "touch.sql";
    std::ofstream(touch) << c->other_program_writes;
    if (run_program({"sqlite3", "-batch", (ours_dir / c->main_file).string()}, touch.string(), "/dev/null") != 0)
      return state.SkipWithError("the sqlite3 shell cannot write the copy");
  }
  const std::string output = (work / kOutput).string();

  Measured ours;
  for (auto _ : state) {
    ours = in_child([&] {
      screen::use_headless();
      fs::current_path(ours_dir);
      int rc = c->run(work);
      std::ofstream(work / "anon.txt") << anonymous_kib();
      return rc;
    });
    if (!ours.ok) return state.SkipWithError("our run failed");
    state.SetIterationTime(ours.seconds);
  }

  const fs::path script = work / "shell.sql";
  std::ofstream(script) << ".headers off\n.mode list\n.output " << (work / "shell.txt").string() << "\n" << c->sql;
  const Measured shell = in_child([&] {
    fs::current_path(shell_dir);
    return run_program({"sqlite3", "-batch", "-bail", c->main_file}, script.string(), "/dev/null");
  });
  const std::string cat_input = rebuild ? (data_dir / c->main_file).string() : output;
  const Measured cat = in_child([&] { return run_program({"cat"}, cat_input, (work / "cat.txt").string()); });

  state.counters["records"] = double(n);
  if (!rebuild) state.counters["report_MiB"] = double(fs::file_size(output)) / (1 << 20);
  state.counters["sqlite3_output_MiB"] = double(fs::file_size(work / "shell.txt")) / (1 << 20);
  state.counters["peak_rss_MiB"] = ours.peak_mib;
  long anon_kib = 0;
  std::ifstream(work / "anon.txt") >> anon_kib;
  state.counters["anon_MiB"] = double(anon_kib) / 1024;
  state.counters["sqlite3_s"] = shell.seconds;
  state.counters["cat_s"] = cat.seconds;
  state.counters["ratio_to_sqlite3"] = shell.ok ? ours.seconds / shell.seconds : 0;
  state.counters["ratio_to_cat"] = cat.ok ? ours.seconds / cat.seconds : 0;
}

}  // namespace
}  // namespace kel::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const kel::bench::Case& c : kel::bench::cases()) {
    benchmark::RegisterBenchmark(c.name, kel::bench::BM_Report, &c)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
