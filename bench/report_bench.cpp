// What the reports cost, as a user runs them, beside two yardsticks. For each size
// N of KELVANOR_BENCH_SIZES (default 10000,100000,1000000; 10000000 works too, given
// the disk) and each of the eleven reports, three whole processes are run in turn
// (bench/support/paired.h: alternating order, medians of KELVANOR_BENCH_ROUNDS
// rounds):
//   ours     build/kelvanor report NAME --output FILE, in the data set's directory;
//   sqlite3  the sqlite3 shell running the nearest query: the same rows in the same
//            order, from the same joins (the related files attached, a LEFT JOIN on
//            their key columns for every related record the report reads), the same
//            fields printed with printf; a group heading is printed on each of its
//            rows rather than once;
//   cat      cat of our report into another file: what writing the bytes costs.
// N is the number of records of the file the report walks: N installations for the
// reports that walk the installation file, else the data set of N packages, whose
// publisher, category and system/user files hold fewer (the table says how many).
// Then, per size, two cases that are not reports:
//   BUILD    rebuilding the keys of an installation file of N records that another
//            program wrote, as the screens do when they start (shell/open_files.cpp):
//            bench_side run with kBuildArgument, against the shell recomputing the
//            key columns and rebuilding their indexes; each on a fresh copy per round;
//   OPEN     opening the five files as the command line does (cli/data_files.h):
//            bench_side run with kOpenArgument, against the shell attaching the five
//            files and reading one row of each one's kelvanor table.
// Goals: ours/sqlite3 < 1.0 at every size; ours/cat <= 5 at 10^4 and 10^5 and <= 10
// at 10^6 and 10^7; BUILD and OPEN <= 1.0 of the shell.
// The run fails (exit 1) only when a side fails to run, or ours gives no output; it
// takes no arguments (2 for any it is given).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/dataset.h"
#include "support/paired.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;

// The "ours" side of BUILD and OPEN, in the current directory: a program of its own
// beside this one, linked as kelvanor is, so that it starts as fast (this one
// loads the C++ runtime and the benchmark library, 2 ms of a 7 ms OPEN).
constexpr const char* kOursSide = "bench_side";
constexpr std::string_view kBuildArgument = "--build-installation-keys";
constexpr std::string_view kOpenArgument = "--open-data-files";

enum class Walked { Categories, Publishers, Software, Systems, Installations };

struct WalkedFile {
  const char* records;  // "packages", as the table prints it
  const char* file;     // the sqlite3 shell's main database
};

WalkedFile walked_file(Walked w) {
  switch (w) {
    case Walked::Categories: return {"categories", "SWCAT010.DAT"};
    case Walked::Publishers: return {"publishers", "SWPUB010.DAT"};
    case Walked::Software: return {"packages", "SWREG010.DAT"};
    case Walked::Systems: return {"systems", "SWUSE010.DAT"};
    case Walked::Installations: return {"installations", "SWSBS010.DAT"};
  }
  return {};
}

// The data set of size n: n installations for the reports that walk them, else n
// packages.
DatasetShape shape_at(Walked w, int64_t n) { return shape_for_installations(w == Walked::Installations ? n : n * 10); }

int64_t records_of(const DatasetShape& shape, Walked w) {
  switch (w) {
    case Walked::Categories: return shape.categories;
    case Walked::Publishers: return shape.publishers;
    case Walked::Software: return shape.packages;
    case Walked::Systems: return shape.systems;
    case Walked::Installations: return shape.installations();
  }
  return 0;
}

// Pieces of the shell's queries: the fields as the reports print them. r is the
// package, p the publisher.
const std::string kLicence =
    "CASE r.LICENSE WHEN 'C' THEN 'CPU' WHEN 'U' THEN 'User' WHEN 'N' THEN 'Net' WHEN 'S' THEN 'Site' "
    "WHEN 'c' THEN 'Corp' WHEN 'O' THEN 'Other' ELSE '' END";
const std::string kUsers = "CASE r.USERS WHEN 0 THEN '' ELSE r.USERS END";
// mm/dd/yy (the shell's strftime has no %y); the day number counts from 1800-12-28.
const std::string kDay = "'1800-12-28', '+' || r.PURCHASEDATE || ' days'";
const std::string kDate = "CASE r.PURCHASEDATE WHEN 0 THEN '' ELSE strftime('%m/%d/', " + kDay +
                          ") || substr(strftime('%Y', " + kDay + "), 3) END";
const std::string kCost = "CASE r.PURCHASECOST WHEN 0 THEN '' ELSE printf('%,d.00', r.PURCHASECOST) END";
const std::string kPhones =
    "substr(p.SALES, 1, 12), substr(p.SUPPORT, 1, 12), substr(p.FAXSUPPORT, 1, 12), substr(p.BBSYSTEM, 1, 12)";
const std::string kPhoneLine = "'    Sales:%-12s  Support:%-12s  Fax:%-12s  BBS:%-12s'";
const std::string kNewLine = " || char(13, 10) || ";

// The related records, by the key the report looks them up with: the installation's
// package and system/user are the first eight bytes of its two keys.
const std::string kPublisherOfPackage = " LEFT JOIN pub.PUB p ON p.BY_NICKNAME = r.BY_AUTHOR";
const std::string kCategoryOfPackage = " LEFT JOIN cat.CAT c ON c.BY_CATEGORY = r.BY_CATEGORY";
const std::string kPackageOfInstallation = " LEFT JOIN reg.REG r ON r.BY_NICKNAME = substr(s.BY_SOFTWARE, 1, 8)";
const std::string kSystemOfInstallation = " LEFT JOIN use.USE u ON u.BY_SYSTEMID = substr(s.BY_SYSTEMID, 1, 8)";

struct ReportCase {
  const char* name;
  Walked walks;
  std::string sql;  // on the walked file, the others attached as cat, pub, reg, use and sbs
};

const std::vector<ReportCase>& report_cases() {
  static const std::vector<ReportCase> all = {
      {"SWREGL", Walked::Software,
       "SELECT printf(char(13, 10) || '%-8s %-30s %-10s'" + kNewLine + "'   Publisher: %-30s'" + kNewLine +
           "'   Category: %-30s'" + kNewLine + "'   Registration #: %-20s  License: %-5s  Users: %3s'" + kNewLine +
           "'   Purchase Date: %8s  Vendor: %-8s  Replacement: $%8s', r.NICKNAME, r.PRODUCT, r.VERSION,"
           " p.FULLNAME, c.DESCRIPTION, r.REGISTERNO, " + kLicence + ", " + kUsers + ", " + kDate + ", r.VENDORID, " +
           kCost + ")\nFROM REG r" + kPublisherOfPackage + kCategoryOfPackage + " ORDER BY r.BY_NICKNAME;\n"},
      {"SWPUBL", Walked::Publishers,
       "SELECT printf('%-8s    %-30s      Telephone:  Sales   %-12s'" + kNewLine + "'            %-30s" +
           std::string(18, ' ') + "Support %-12s'" + kNewLine + "'            %-30s" + std::string(18, ' ') +
           "Fax     %-12s'" + kNewLine + "'            %-18s %-2s %-10s" + std::string(16, ' ') +
           "BBS     %-12s'" + kNewLine + "'', NICKNAME, FULLNAME, substr(SALES, 1, 12), ADDRESS1,"
           " substr(SUPPORT, 1, 12), ADDRESS2, substr(FAXSUPPORT, 1, 12), CITY, STATE, ZIP,"
           " substr(BBSYSTEM, 1, 12))\nFROM PUB ORDER BY BY_NICKNAME;\n"},
      {"SWUSEL", Walked::Systems,
       "SELECT printf('%21s%-8s %-30s', '', SYSTEMID, DESCRIPTION) FROM USE ORDER BY BY_SYSTEMID;\n"},
      {"SWCATL", Walked::Categories,
       "SELECT printf('%23s%-2s  %-30s', '', CATEGORY, DESCRIPTION) FROM CAT ORDER BY BY_CATEGORY;\n"},
      {"SWSUPLS", Walked::Software,
       "SELECT printf(char(13, 10) || '%-30s Version: %-10s License : %-5s Users: %3s'" + kNewLine +
           "'  Registration # %-20s'" + kNewLine + "'  Publisher: %-30s'" + kNewLine + kPhoneLine + kNewLine +
           "'', r.PRODUCT, r.VERSION, " + kLicence + ", " + kUsers + ", r.REGISTERNO, p.FULLNAME, " + kPhones +
           ")\nFROM REG r" + kPublisherOfPackage + " ORDER BY r.BY_NICKNAME;\n"},
      {"SWSUPLU", Walked::Installations,
       "SELECT printf('System/User: %-30s'" + kNewLine + "'%-30s  Version: %-10s  License: %-5s  Users: %3s'" +
           kNewLine + "'  Registration # %-20s'" + kNewLine + "'  Publisher: %-30s'" + kNewLine + kPhoneLine +
           kNewLine + "'', u.DESCRIPTION, r.PRODUCT, r.VERSION, " + kLicence + ", " + kUsers +
           ", r.REGISTERNO, p.FULLNAME, " + kPhones + ")\nFROM SBS s" + kSystemOfInstallation +
           kPackageOfInstallation + kPublisherOfPackage + " ORDER BY s.BY_SYSTEMID;\n"},
      {"SWREGRP", Walked::Software,
       "SELECT printf('%-30s %-8s  %-30s', p.FULLNAME, r.NICKNAME, r.PRODUCT)\nFROM REG r" + kPublisherOfPackage +
           " ORDER BY r.BY_AUTHOR, r.RECNO;\n"},
      {"SWUSERU", Walked::Installations,
       "SELECT printf('%-30s %-8s %-30s', u.DESCRIPTION, s.SOFTWARE, r.PRODUCT)\nFROM SBS s" +
           kSystemOfInstallation + kPackageOfInstallation + " ORDER BY s.BY_SYSTEMID;\n"},
      {"SWREGRC", Walked::Software,
       "SELECT printf('%-30s %-8s  %-30s', c.DESCRIPTION, r.NICKNAME, r.PRODUCT)\nFROM REG r" + kCategoryOfPackage +
           " ORDER BY r.BY_CATEGORY, r.RECNO;\n"},
      {"SWUSERS", Walked::Installations,
       "SELECT printf('%-30s %-8s %-30s', r.PRODUCT, s.SYSTEMID, u.DESCRIPTION)\nFROM SBS s" +
           kPackageOfInstallation + kSystemOfInstallation + " ORDER BY s.BY_SOFTWARE;\n"},
      {"SWREGRV", Walked::Software,
       "SELECT printf('%-8s %-30s %-10s  %-8s  %8s  %8s', r.NICKNAME, r.PRODUCT, r.VERSION, r.VENDORID, " + kDate +
           ", " + kCost + ")\nFROM REG r ORDER BY r.BY_NICKNAME;\n"
           "SELECT printf('%54sReport Total    $%,d.00', '', sum(PURCHASECOST)) FROM REG;\n"},
  };
  return all;
}

// The shell's BUILD of the installation file: the key columns recomputed as the
// program makes them (upper case, blank-padded, laid end to end) where they differ,
// then every index of the file made anew, whatever form the program gives them.
const std::string kBuildSql =
    "BEGIN;\n"
    "UPDATE SBS SET BY_SOFTWARE = CAST(upper(printf('%-8s%-8s', SOFTWARE, SYSTEMID)) AS BLOB),"
    " BY_SYSTEMID = CAST(upper(printf('%-8s%-8s', SYSTEMID, SOFTWARE)) AS BLOB)"
    " WHERE BY_SOFTWARE IS NOT CAST(upper(printf('%-8s%-8s', SOFTWARE, SYSTEMID)) AS BLOB)"
    " OR BY_SYSTEMID IS NOT CAST(upper(printf('%-8s%-8s', SYSTEMID, SOFTWARE)) AS BLOB);\n"
    "REINDEX SBS;\nCOMMIT;\n";

// What another program writes to the installation file, so that BUILD cannot take
// its keys as current.
const std::string kOtherProgramsWrite = "UPDATE SBS SET RECNO = RECNO WHERE RECNO = 1;\n";

const char* const kDataFiles[] = {"SWCAT010.DAT", "SWPUB010.DAT", "SWREG010.DAT", "SWUSE010.DAT", "SWSBS010.DAT"};
const char* const kSchemas[] = {"cat", "pub", "reg", "use", "sbs"};

// The shell's script: the data files other than `main_file` attached, then `sql`.
std::string shell_script(const std::string& main_file, const std::string& sql) {
  std::string script = ".headers off\n.mode list\n";
  for (size_t i = 0; i < std::size(kDataFiles); ++i) {
    if (kDataFiles[i] != main_file) script += "ATTACH '" + std::string(kDataFiles[i]) + "' AS " + kSchemas[i] + ";\n";
  }
  return script + sql;
}

// The shell's OPEN, on the first data file: the others attached and one row of each
// one's own table read.
std::string open_sql() {
  std::string sql = "SELECT value FROM main.kelvanor WHERE name = 'records';\n";
  for (size_t i = 1; i < std::size(kSchemas); ++i)
    sql += "SELECT value FROM " + std::string(kSchemas[i]) + ".kelvanor WHERE name = 'records';\n";
  return sql;
}

// One line of the table.
struct Row {
  std::string name;
  int64_t n = 0;
  std::string walked;  // "500 publishers"
  SideResult ours{}, shell{};
  std::optional<SideResult> cat{};
  double output_mib = 0;  // our output (for BUILD the file rewritten)
};

// 0 when a side failed.
double ratio(const SideResult& a, const SideResult& b) { return a.ok && b.ok && b.seconds > 0 ? a.seconds / b.seconds : 0; }
double ratio(const SideResult& a, const std::optional<SideResult>& b) { return b ? ratio(a, *b) : 0; }

std::string seconds_text(const SideResult& side) {
  if (!side.ok) return "FAILED";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", side.seconds);
  return text;
}

void print_header() {
  std::printf("%-8s %9s %-28s %8s %9s %8s %12s %8s %9s %11s %12s %10s\n", "report", "N", "walked file records",
              "ours s", "sqlite3 s", "cat s", "ours/sqlite3", "ours/cat", "our CPU s", "shell CPU s", "our peak MiB",
              "output MiB");
}

void print_row(const Row& row) {
  char cat_ratio[16] = "-";
  if (row.cat) std::snprintf(cat_ratio, sizeof cat_ratio, "%.2f", ratio(row.ours, row.cat));
  std::printf("%-8s %9lld %-28s %8s %9s %8s %12.2f %8s %9.3f %11.3f %12.1f %10.2f\n", row.name.c_str(),
              static_cast<long long>(row.n), row.walked.c_str(), seconds_text(row.ours).c_str(),
              seconds_text(row.shell).c_str(), row.cat ? seconds_text(*row.cat).c_str() : "-",
              ratio(row.ours, row.shell), cat_ratio, row.ours.cpu, row.shell.cpu, row.ours.peak_mib, row.output_mib);
  std::fflush(stdout);
}

struct Bench {
  fs::path side;      // the program's side of BUILD and OPEN
  fs::path kelvanor;  // beside it
  fs::path scratch;   // every output and copy, removed at the end
  int rounds = 5;
  bool failed = false;

  ~Bench() {
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
  }

  fs::path at(const char* name) const { return scratch / name; }

  Side ours_report(const char* report, const std::string& data_dir) const {
    return {.name = "ours",
            .argv = {kelvanor.string(), "report", report, "--output", at("ours.txt").string()},
            .out = at("ours-stdout.txt").string(),
            .dir = data_dir};
  }

  Side shell(const std::string& main_file, const std::string& sql, const std::string& dir) const {
    std::ofstream(at("shell.sql")) << shell_script(main_file, sql);
    return {.name = "sqlite3",
            .argv = {"sqlite3", "-batch", "-bail", main_file},
            .in = at("shell.sql").string(),
            .out = at("sqlite3.txt").string(),
            .dir = dir};
  }

  Side cat_of(const fs::path& file) const {
    return {.name = "cat", .argv = {"cat"}, .in = file.string(), .out = at("cat.txt").string()};
  }

  // The "ours" side of BUILD or OPEN, in `dir`.
  Side ours_here(std::string_view argument, const std::string& dir) const {
    return {.name = "ours", .argv = {side.string(), std::string(argument)}, .out = at("ours-stdout.txt").string(),
            .dir = dir};
  }

  // Runs the sides paired; a side that failed marks the run failed.
  std::vector<SideResult> run(const std::vector<Side>& sides) {
    std::vector<SideResult> results = run_paired(sides, rounds);
    for (size_t i = 0; i < sides.size(); ++i) {
      if (!results[i].ok) {
        std::fprintf(stderr, "report_bench: the %s side failed\n", sides[i].name.c_str());
        failed = true;
      }
    }
    return results;
  }

  Row report(const ReportCase& c, int64_t n) {
    const DatasetShape shape = shape_at(c.walks, n);
    const std::string data_dir = dataset_dir(shape);
    const WalkedFile walked = walked_file(c.walks);
    Row row{.name = c.name, .n = n, .walked = std::to_string(records_of(shape, c.walks)) + " " + walked.records};
    const Side ours = ours_report(c.name, data_dir);
    // Once first, so that cat has its input and every side finds the files cached.
    if (!run_paired({ours}, 1)[0].ok || !fs::exists(at("ours.txt")) || fs::file_size(at("ours.txt")) == 0) {
      std::fprintf(stderr, "report_bench: kelvanor report %s gave no output\n", c.name);
      failed = true;
      row.ours.ok = row.shell.ok = false;
      return row;
    }
    const std::vector<SideResult> r = run({ours, shell(walked.file, c.sql, data_dir), cat_of(at("ours.txt"))});
    row.ours = r[0];
    row.shell = r[1];
    row.cat = r[2];
    row.output_mib = double(fs::file_size(at("ours.txt"))) / (1 << 20);
    return row;
  }

  // The installation file of n records, as another program left it; each side
  // rebuilds a fresh copy of it in a directory of its own each round.
  Row build(int64_t n) {
    const DatasetShape shape = shape_for_installations(n);
    const fs::path source = fs::path(dataset_dir(shape)) / "SWSBS010.DAT";
    const fs::path touched = at("touched.db");
    fs::remove(touched);
    std::ofstream(at("touched.sql")) << kOtherProgramsWrite;
    Row row{.name = "BUILD", .n = n, .walked = std::to_string(shape.installations()) + " installations"};
    if (run_program({"sqlite3", "-batch", "-bail", source.string(), ".backup '" + touched.string() + "'"},
                    "/dev/null", at("sqlite3.txt").string()) != 0 ||
        run_program({"sqlite3", "-batch", "-bail", touched.string()}, at("touched.sql").string(),
                    at("sqlite3.txt").string()) != 0) {
      std::fprintf(stderr, "report_bench: the sqlite3 shell cannot write a copy of %s\n", source.c_str());
      failed = true;
      row.ours.ok = row.shell.ok = false;
      return row;
    }
    auto fresh_copy_in = [touched](const fs::path& dir) {
      return [dir, touched] {
        fs::remove_all(dir);
        fs::create_directory(dir);
        fs::copy_file(touched, dir / "SWSBS010.DAT");
      };
    };
    Side ours = ours_here(kBuildArgument, at("ours-build").string());
    ours.before = fresh_copy_in(at("ours-build"));
    Side shell_side = shell("SWSBS010.DAT", kBuildSql, at("shell-build").string());
    shell_side.before = fresh_copy_in(at("shell-build"));
    const std::vector<SideResult> r = run({ours, shell_side, cat_of(touched)});
    row.ours = r[0];
    row.shell = r[1];
    row.cat = r[2];
    row.output_mib = double(fs::file_size(touched)) / (1 << 20);
    return row;
  }

  // Opening the five files of the n-packages data set.
  Row open(int64_t n) {
    const DatasetShape shape = shape_at(Walked::Software, n);
    const std::string data_dir = dataset_dir(shape);
    Row row{.name = "OPEN", .n = n, .walked = "5 files, " + std::to_string(shape.packages) + " packages"};
    const std::vector<SideResult> r =
        run({ours_here(kOpenArgument, data_dir), shell(kDataFiles[0], open_sql(), data_dir)});
    row.ours = r[0];
    row.shell = r[1];
    return row;
  }
};

// The worst ratios of a size's reports, and its BUILD and OPEN, beside the goals.
void print_summary(int64_t n, const std::vector<Row>& reports, const Row& build, const Row& open) {
  const Row* worst_shell = &reports.front();
  const Row* worst_cat = &reports.front();
  for (const Row& row : reports) {
    if (ratio(row.ours, row.shell) > ratio(worst_shell->ours, worst_shell->shell)) worst_shell = &row;
    if (ratio(row.ours, row.cat) > ratio(worst_cat->ours, worst_cat->cat)) worst_cat = &row;
  }
  const int cat_goal = n <= 100000 ? 5 : 10;
  std::printf("worst at %lld: ours/sqlite3 %.2f (%s; goal < 1.0), ours/cat %.2f (%s; goal <= %d), "
              "BUILD %.2f (goal <= 1.0), OPEN %.2f (goal <= 1.0)\n\n",
              static_cast<long long>(n), ratio(worst_shell->ours, worst_shell->shell), worst_shell->name.c_str(),
              ratio(worst_cat->ours, worst_cat->cat), worst_cat->name.c_str(), cat_goal,
              ratio(build.ours, build.shell), ratio(open.ours, open.shell));
  std::fflush(stdout);
}

std::vector<int64_t> bench_sizes() {
  const char* value = std::getenv("KELVANOR_BENCH_SIZES");
  std::istringstream list(value && *value ? value : "10000,100000,1000000");
  std::vector<int64_t> sizes;
  for (std::string item; std::getline(list, item, ',');) {
    if (const long long n = std::atoll(item.c_str()); n > 0) sizes.push_back(n);
  }
  return sizes;
}

int run_all() {
  Bench bench;
  bench.side = program_beside("report_bench", kOursSide);
  bench.kelvanor = program_beside("report_bench");
  if (bench.side.empty() || bench.kelvanor.empty()) return 1;
  bench.scratch = scratch_directory("report_bench");
  if (bench.scratch.empty()) return 1;
  bench.rounds = bench_rounds(5);
  setenv("SOURCE_DATE_EPOCH", "946684800", 1);  // one date in every page header

  std::printf("whole processes, median of %d rounds; ratios are of wall time\n", bench.rounds);
  print_header();
  for (const int64_t n : bench_sizes()) {
    std::vector<Row> reports;
    for (const ReportCase& c : report_cases()) {
      reports.push_back(bench.report(c, n));
      print_row(reports.back());
    }
    const Row build = bench.build(n);
    print_row(build);
    const Row open = bench.open(n);
    print_row(open);
    print_summary(n, reports, build, open);
  }
  return bench.failed ? 1 : 0;
}

}  // namespace
}  // namespace kel::bench

int main(int argc, char**) {
  if (argc > 1) {  // not a Google Benchmark program: its options would be ignored
    std::fprintf(stderr, "usage: report_bench (sizes in KELVANOR_BENCH_SIZES, rounds in KELVANOR_BENCH_ROUNDS)\n");
    return 2;
  }
  try {
    return kel::bench::run_all();
  } catch (const std::exception& e) {  // a data set that could not be made
    std::fprintf(stderr, "report_bench: %s\n", e.what());
    return 1;
  }
}
