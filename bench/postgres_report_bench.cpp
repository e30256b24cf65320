// Each report of the command line on the PostgreSQL server beside psql running the
// nearest query: the same rows in the same order, the related records joined on the
// key columns the report looks them up by, the same fields formatted. Both sides
// are whole processes (start, connection, work, exit), run paired (alternating
// rounds, medians). The walked file holds 10^4 and then 10^5 records (or
// KELVANOR_BENCH_RECORDS): the installation reports walk shape_for_installations(n),
// the others the data set with n packages, shape_for_installations(10 n), whose
// publisher, system/user and category files are smaller or larger than n as that
// shape makes them (the table says how many each report walked). Each data set is
// migrated into schema reports_<packages> on first use. The server is the one named
// by KELVANOR_BENCH_DATABASE or KELVANOR_TEST_DATABASE (scripts/with-test-server
// build/postgres_report_bench). Goal: ratio <= 1 for every report.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/dataset.h"
#include "support/paired.h"

namespace kel::bench {
namespace {

namespace fs = std::filesystem;

std::string server() {
  for (const char* name : {"KELVANOR_BENCH_DATABASE", "KELVANOR_TEST_DATABASE"}) {
    if (const char* v = std::getenv(name)) return v;
  }
  return "";
}

// The program built beside this benchmark.
std::string kelvanor() { return (fs::read_symlink("/proc/self/exe").parent_path() / "kelvanor").string(); }

// ---- the queries ----

std::string t(const char* prefix) { return ":\"schema\".\"" + std::string(prefix) + "\""; }

const std::string kLicence =
    "CASE r.\"LICENSE\" WHEN 'C' THEN 'CPU' WHEN 'U' THEN 'User' WHEN 'N' THEN 'Net' WHEN 'S' THEN 'Site' "
    "WHEN 'c' THEN 'Corp' WHEN 'O' THEN 'Other' ELSE '' END";
const std::string kUsers = "CASE r.\"USERS\" WHEN 0 THEN '' ELSE r.\"USERS\"::text END";
const std::string kDate =
    "CASE r.\"PURCHASEDATE\" WHEN 0 THEN '' ELSE to_char(date '1800-12-28' + r.\"PURCHASEDATE\"::int, 'MM/DD/YY') END";
const std::string kCost =
    "CASE r.\"PURCHASECOST\" WHEN 0 THEN '' ELSE to_char(r.\"PURCHASECOST\", 'FM999,999,990') || '.00' END";
std::string phone(const char* column) { return "left(coalesce(p.\"" + std::string(column) + "\", ''), 12)"; }
std::string field(const char* alias, const char* column) {
  return "coalesce(" + std::string(alias) + ".\"" + column + "\", '')";
}
// The related record a key column of the walked one names (the first `length`
// bytes of it, for the installation keys of two fields).
std::string on(const char* alias, const char* key, const std::string& value) {
  return " " + std::string(alias) + " ON " + alias + ".\"" + key + "\" = " + value;
}
std::string head(const char* column) { return "substring(s.\"" + std::string(column) + "\" FROM 1 FOR 8)"; }

struct Case {
  const char* name;
  bool walks_installations;  // else the data set with n packages
  const char* walked;        // the prefix of the file walked
  std::string sql;
};

std::vector<Case> cases() {
  const std::string phones = ", " + phone("SALES") + ", " + phone("SUPPORT") + ", " + phone("FAXSUPPORT") + ", " +
                             phone("BBSYSTEM");
  return {
      {"SWCATL", false, "CAT",
       "SELECT format('%-2s  %-30s', c.\"CATEGORY\", c.\"DESCRIPTION\") FROM " + t("CAT") +
           " c ORDER BY c.\"BY_CATEGORY\";\n"},
      {"SWPUBL", false, "PUB",
       "SELECT format('%-8s    %-30s      %-12s|%-30s%-12s|%-30s%-12s|%-18s %-2s %-10s%-12s', p.\"NICKNAME\", "
       "p.\"FULLNAME\", " + phone("SALES") + ", p.\"ADDRESS1\", " + phone("SUPPORT") + ", p.\"ADDRESS2\", " +
           phone("FAXSUPPORT") + ", p.\"CITY\", p.\"STATE\", p.\"ZIP\", " + phone("BBSYSTEM") + ") FROM " + t("PUB") +
           " p ORDER BY p.\"BY_NICKNAME\";\n"},
      {"SWUSEL", false, "USE",
       "SELECT format('%-8s %-30s', u.\"SYSTEMID\", u.\"DESCRIPTION\") FROM " + t("USE") +
           " u ORDER BY u.\"BY_SYSTEMID\";\n"},
      {"SWREGL", false, "REG",
       "SELECT format('%-8s %-30s %-10s|Publisher: %-30s|Category: %-30s|Registration #: %-20s  License: %-5s  "
       "Users: %3s|Purchase Date: %8s  Vendor: %-8s  Replacement: $%8s', r.\"NICKNAME\", r.\"PRODUCT\", "
       "r.\"VERSION\", " + field("p", "FULLNAME") + ", " + field("c", "DESCRIPTION") + ", r.\"REGISTERNO\", " +
           kLicence + ", " + kUsers + ", " + kDate + ", r.\"VENDORID\", " + kCost + ") FROM " + t("REG") +
           " r LEFT JOIN " + t("PUB") + on("p", "BY_NICKNAME", "r.\"BY_AUTHOR\"") + " LEFT JOIN " + t("CAT") +
           on("c", "BY_CATEGORY", "r.\"BY_CATEGORY\"") + " ORDER BY r.\"BY_NICKNAME\";\n"},
      {"SWSUPLS", false, "REG",
       "SELECT format('%-30s  Version: %-10s  License : %-5s  Users: %3s|Registration # %-20s|Publisher: %-30s|"
       "Sales: %-12s  Support: %-12s  Fax: %-12s  BBS: %-12s', r.\"PRODUCT\", r.\"VERSION\", " +
           kLicence + ", " + kUsers + ", r.\"REGISTERNO\", " + field("p", "FULLNAME") + phones + ") FROM " +
           t("REG") + " r LEFT JOIN " + t("PUB") + on("p", "BY_NICKNAME", "r.\"BY_AUTHOR\"") +
           " ORDER BY r.\"BY_NICKNAME\";\n"},
      {"SWSUPLU", true, "SBS",
       "SELECT format('System/User: %-30s|%-30s  Version: %-10s  License: %-5s  Users: %3s|Registration # %-20s|"
       "Publisher: %-30s|Sales: %-12s  Support: %-12s  Fax: %-12s  BBS: %-12s', " +
           field("u", "DESCRIPTION") + ", " + field("r", "PRODUCT") + ", " + field("r", "VERSION") + ", " + kLicence +
           ", " + kUsers + ", " + field("r", "REGISTERNO") + ", " + field("p", "FULLNAME") + phones + ") FROM " +
           t("SBS") + " s LEFT JOIN " + t("USE") + on("u", "BY_SYSTEMID", head("BY_SYSTEMID")) + " LEFT JOIN " +
           t("REG") + on("r", "BY_NICKNAME", head("BY_SOFTWARE")) + " LEFT JOIN " + t("PUB") +
           on("p", "BY_NICKNAME", "r.\"BY_AUTHOR\"") + " ORDER BY s.\"BY_SYSTEMID\";\n"},
      {"SWREGRP", false, "REG",
       "SELECT format('%-30s|%-8s  %-30s', " + field("p", "FULLNAME") + ", r.\"NICKNAME\", r.\"PRODUCT\") FROM " +
           t("REG") + " r LEFT JOIN " + t("PUB") + on("p", "BY_NICKNAME", "r.\"BY_AUTHOR\"") +
           " ORDER BY r.\"BY_AUTHOR\", r.\"RECNO\";\n"},
      {"SWUSERU", true, "SBS",
       "SELECT format('%-30s|%-8s %-30s', " + field("u", "DESCRIPTION") + ", s.\"SOFTWARE\", " +
           field("r", "PRODUCT") + ") FROM " + t("SBS") + " s LEFT JOIN " + t("USE") +
           on("u", "BY_SYSTEMID", head("BY_SYSTEMID")) + " LEFT JOIN " + t("REG") +
           on("r", "BY_NICKNAME", head("BY_SOFTWARE")) + " ORDER BY s.\"BY_SYSTEMID\";\n"},
      {"SWREGRC", false, "REG",
       "SELECT format('%-30s|%-8s  %-30s', " + field("c", "DESCRIPTION") + ", r.\"NICKNAME\", r.\"PRODUCT\") FROM " +
           t("REG") + " r LEFT JOIN " + t("CAT") + on("c", "BY_CATEGORY", "r.\"BY_CATEGORY\"") +
           " ORDER BY r.\"BY_CATEGORY\", r.\"RECNO\";\n"},
      {"SWUSERS", true, "SBS",
       "SELECT format('%-30s|%-8s %-30s', " + field("r", "PRODUCT") + ", s.\"SYSTEMID\", " +
           field("u", "DESCRIPTION") + ") FROM " + t("SBS") + " s LEFT JOIN " + t("REG") +
           on("r", "BY_NICKNAME", head("BY_SOFTWARE")) + " LEFT JOIN " + t("USE") +
           on("u", "BY_SYSTEMID", head("BY_SYSTEMID")) + " ORDER BY s.\"BY_SOFTWARE\";\n"},
      {"SWREGRV", false, "REG",
       "SELECT format('%-8s %-30s %-10s  %-8s  %8s  %8s', r.\"NICKNAME\", r.\"PRODUCT\", r.\"VERSION\", "
       "r.\"VENDORID\", " + kDate + ", " + kCost + ") FROM " + t("REG") + " r ORDER BY r.\"BY_NICKNAME\";\n"
       "SELECT format('Report Total    $%s.00', to_char(sum(\"PURCHASECOST\"), 'FM999,999,999,990')) FROM " +
           t("REG") + ";\n"},
  };
}

// ---- the data sets ----

int64_t walked_records(const DatasetShape& shape, const char* prefix) {
  const std::string p = prefix;
  return p == "SBS" ? shape.installations() : p == "REG" ? shape.packages : p == "PUB" ? shape.publishers
         : p == "USE" ? shape.systems : shape.categories;
}

// The schema of `shape` on the server, migrated there on first use; empty when that
// failed.
std::string migrated(const DatasetShape& shape, const fs::path& work) {
  const std::string dir = dataset_dir(shape);
  const std::string schema = "reports_" + std::to_string(shape.packages);
  const fs::path count = work / "count.txt";
  // Two commands, so that a schema not there yet is no error.
  const std::string there = "SELECT count(*) = 1 AS there FROM pg_tables WHERE schemaname = '" + schema +
                            "' AND tablename = 'kelvanor_records' \\gset\n\\if :there\n SELECT count FROM " + schema +
                            ".kelvanor_records WHERE file = 'SBS';\n\\endif\n";
  const fs::path probe = work / "probe.sql";
  std::ofstream(probe) << there;
  auto installations = [&] {
    if (run_program({"psql", "-X", "-q", "-At", "-d", server(), "-f", probe.string()}, "/dev/null", count.string()) != 0)
      return int64_t(-1);
    int64_t n = -1;
    std::ifstream(count) >> n;
    return n;
  };
  if (installations() == shape.installations()) return schema;
  std::fprintf(stderr, "migrating %s into schema %s\n", dir.c_str(), schema.c_str());
  setenv("KELVANOR_SCHEMA", schema.c_str(), 1);
  if (run_program({kelvanor(), "--dir", dir, "migrate", "--to", server()}, "/dev/null", "/dev/null") != 0 ||
      installations() != shape.installations()) {
    std::fprintf(stderr, "the migration of %s failed\n", dir.c_str());
    return "";
  }
  return schema;
}

int run() {
  if (server().empty()) {
    std::fprintf(stderr, "no server: set KELVANOR_BENCH_DATABASE or run under scripts/with-test-server\n");
    return 1;
  }
  const fs::path work = fs::temp_directory_path() / ("kelvanor-pg-report-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  struct Removed {
    const fs::path& dir;
    ~Removed() { fs::remove_all(dir); }
  } removed{work};
  std::vector<int64_t> sizes = {10000, 100000};
  if (const char* v = std::getenv("KELVANOR_BENCH_RECORDS"); v && *v) sizes = {std::atoll(v)};
  const int rounds = bench_rounds(5);
  // Another build of the program (KELVANOR_BENCH_OTHER, its path) as a third side:
  // a change measured against what it changes, in the same rounds.
  const char* other = std::getenv("KELVANOR_BENCH_OTHER");
  std::printf("%-8s %6s %8s %9s %9s %7s %9s %9s", "report", "walks", "records", "ours_s", "psql_s", "ratio",
              "ours_cpu", "psql_cpu");
  std::printf(other ? " %9s %7s\n" : "\n", "other_s", "ratio");
  int status = 0;
  // KELVANOR_BENCH_REPORTS: the names of the reports to run (SWREGL,SWUSERU), else all.
  const char* only = std::getenv("KELVANOR_BENCH_REPORTS");
  for (int64_t n : sizes) {
    for (const Case& c : cases()) {
      if (only && ("," + std::string(only) + ",").find("," + std::string(c.name) + ",") == std::string::npos) continue;
      const DatasetShape shape = shape_for_installations(c.walks_installations ? n : n * 10);
      const std::string schema = migrated(shape, work);
      if (schema.empty()) return 1;
      setenv("KELVANOR_SCHEMA", schema.c_str(), 1);
      const fs::path script = work / (std::string(c.name) + ".sql");
      std::ofstream(script) << c.sql;
      std::vector<Side> sides = {
          {"ours",
           {kelvanor(), "--database", server(), "report", c.name, "--output", (work / "ours.txt").string()},
           "/dev/null",
           "/dev/null",
           ""},
          {"psql",
           {"psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-v", "schema=" + schema, "-d", server(), "-f",
            script.string()},
           "/dev/null",
           (work / "psql.txt").string(),
           ""},
      };
      if (other) {
        sides.push_back(sides[0]);
        sides.back().name = "other";
        sides.back().argv[0] = other;
      }
      const std::vector<SideResult> r = run_paired(sides, rounds);
      std::printf("%-8s %6s %8lld %9.4f %9.4f %7.2f %9.4f %9.4f", c.name, c.walked,
                  static_cast<long long>(walked_records(shape, c.walked)), r[0].seconds, r[1].seconds,
                  r[0].seconds / r[1].seconds, r[0].cpu, r[1].cpu);
      if (other) std::printf(" %9.4f %7.2f", r[2].seconds, r[2].seconds / r[1].seconds);
      bool ok = true;
      for (size_t i = 0; i < r.size(); ++i) {
        if (!r[i].ok) std::printf("  (%s failed)", sides[i].name.c_str());
        ok = ok && r[i].ok;
      }
      std::printf("\n");
      std::fflush(stdout);
      if (!ok) status = 1;
    }
  }
  return status;
}

}  // namespace
}  // namespace kel::bench

int main() { return kel::bench::run(); }
