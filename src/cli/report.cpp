#include "cli/report.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "data/globals.h"
#include "reports/limits_window.h"
#include "reports/listings.h"
#include "reports/special_reports.h"
#include "services/calendar.h"
#include "services/fixed_string.h"

namespace kel::cli {
namespace {

struct ReportEntry {
  std::string_view name;
  const reports::ReportDef& (*def)();
  bool limits = false;  // asks for the range of system/user ids first
};

// In the order of the main menu.
const ReportEntry kReports[] = {
    {"SWREGL", reports::swregl_report},  {"SWPUBL", reports::swpubl_report},
    {"SWUSEL", reports::swusel_report},  {"SWCATL", reports::swcatl_report},
    {"SWSUPLS", reports::swsupls_report}, {"SWSUPLU", reports::swsuplu_report, true},
    {"SWREGRP", reports::swregrp_report}, {"SWUSERU", reports::swuseru_report},
    {"SWREGRC", reports::swregrc_report}, {"SWUSERS", reports::swusers_report},
    {"SWREGRV", reports::swregrv_report},
};

const ReportEntry* find_report(const std::string& name) {
  for (const ReportEntry& r : kReports)
    if (r.name == upper(name)) return &r;
  return nullptr;
}

// The report is made under a short name in the data directory (a destination is at
// most 30 characters, as the destination window takes it) and then moved or copied
// to where it was asked for.
class Scratch {
 public:
  Scratch() {
    int fd = mkstemp(name_);
    if (fd >= 0) ::close(fd);
    else name_[0] = '\0';
  }
  ~Scratch() {
    if (name_[0]) ::unlink(name_);
  }
  const char* name() const { return name_; }

 private:
  char name_[16] = "$TCLI_XXXXXX";
};

bool copy_to(const char* from, std::FILE* to) {
  std::FILE* in = std::fopen(from, "rb");
  if (!in) return false;
  char buffer[1 << 16];
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = std::fwrite(buffer, 1, n, to) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok && std::fflush(to) == 0;
}

}  // namespace

std::vector<std::string> report_names() {
  std::vector<std::string> names;
  for (const ReportEntry& r : kReports) names.emplace_back(r.name);
  return names;
}


bool clock_from_environment() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value) return true;
  char* end = nullptr;
  errno = 0;
  const long long seconds = std::strtoll(value, &end, 10);
  if (errno || end == value || *end || seconds < 0) return false;
  const std::time_t t = std::time_t(seconds);
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return false;
  const auto day = day_number({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday});
  if (!day) return false;
  fix_clock(Clock{*day, utc.tm_hour, utc.tm_min, utc.tm_sec});
  return true;
}

int run_report_request(const ReportRequest& request) {
  const ReportEntry* report = find_report(request.name);
  if (!report) {
    std::fprintf(stderr, "kelvanor: no report named %s (try kelvanor report --help)\n", request.name.c_str());
    return kUsage;
  }
  if (!report->limits && (request.from || request.to)) {
    std::fprintf(stderr, "kelvanor: report %s takes no limits (--from and --to are for SWSUPLU)\n",
                 request.name.c_str());
    return kUsage;
  }
  if (report->limits) reports::set_limits(request.from.value_or(""), request.to.value_or(""));
  Scratch scratch;
  if (!scratch.name()[0]) return fail(std::string("cannot make a file in the data directory: ") + std::strerror(errno));
  const reports::ReportDef& def = report->def();
  data::REPORT_TITLE = def.title;
  data::REPORT_DEVICE = scratch.name();
  const std::string failure = reports::produce_report_unattended(def);
  if (!failure.empty()) return fail(failure);

  if (request.output.empty()) {
    if (!copy_to(scratch.name(), stdout)) return fail(std::string("standard output: ") + std::strerror(errno));
    return kDone;
  }
  OutputFile out(request.output);
  if (!out.stream()) return fail(out.failure());
  if (!copy_to(scratch.name(), out.stream()) || !out.commit()) {
    return fail(out.failure().empty() ? request.output + ": " + std::strerror(errno) : out.failure());
  }
  return kDone;
}

}  // namespace kel::cli
