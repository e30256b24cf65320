/*
 * Runs one catalogue report from request to finished output. Everything that can be refused from
 * the request alone is checked first, then the data files are opened, and only then the output.
 * The report is streamed into an OutputFile, whose commit comes last, so a return before it leaves
 * a regular destination file as it was. The page header clock can be fixed beforehand through the
 * environment, which makes the date and time in the output repeatable.
 */
#include "cli/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>

#include "cli/data_files.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/tables.h"
#include "reports/catalogue.h"
#include "reports/report_sink.h"

namespace kel::cli {

std::vector<std::string> report_names() {
  std::vector<std::string> names;
  for (const reports::CatalogueEntry& r : reports::report_catalogue()) names.emplace_back(r.name);
  return names;
}

bool clock_from_environment(ReportRequest& request) {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value) return true;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  const long long seconds = std::strtoll(value, &end, 10);
  // Refuses overflow, a value without digits, trailing characters ("12x") and times before 1970.
  if (errno || end == value || *end || seconds < 0) return false;
  const std::time_t t = std::time_t(seconds);
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return false;
  // tm counts years from 1900 and months from 0: a value of 0 gives 70 and 0, hence 1970 and month
  // 1.
  const auto day = day_number({utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday});
  if (!day) return false;
  request.clock = Clock{*day, utc.tm_hour, utc.tm_min, utc.tm_sec};
  return true;
}

namespace {

// A limit given in UTF-8 as the limits window's field takes it from the keyboard:
// PC characters a form takes, no more than the field holds. Empty when it is taken
// (its bytes in `bytes`), else why not.
std::string limit_as_typed(std::string_view utf8, std::string& bytes) {
  if (auto fault = to_record_text(utf8, bytes)) return *fault;
  constexpr size_t kLength = decltype(reports::Limits::from)::size();
  if (bytes.size() > kLength) return "longer than a system/user id (" + std::to_string(kLength) + " characters)";
  return {};
}

}  // namespace

int run_report_request(const ReportRequest& request, const std::function<int(data::FileSet)>& open_files) {
  const reports::CatalogueEntry* report = reports::find_report(request.name);
  if (!report) {
    std::fprintf(stderr, "kelvanor: no report named %s (try kelvanor report --help)\n", request.name.c_str());
    return kUsage;
  }
  // Limits are refused here rather than silently ignored, which would pass off a full report as a
  // limited one.
  if (!report->limits && (request.from || request.to)) {
    std::fprintf(stderr, "kelvanor: report %s takes no limits (--from and --to are for SWSUPLU)\n",
                 request.name.c_str());
    return kUsage;
  }
  std::string from, to;
  // A limit that was not given is checked as empty text, which passes and leaves its bytes empty.
  for (auto [typed, option, bytes] : {std::tuple{&request.from, "--from", &from}, {&request.to, "--to", &to}}) {
    if (std::string why = limit_as_typed(typed->value_or(""), *bytes); !why.empty())
      return fail(std::string(option) + ": " + why, kUsage);
  }
  const reports::Limits limits = reports::limits_as_typed(from, to);
  if (int status = open_files(report->reads)) return status;
  // The lambda holds the request by reference and is asked for the time during the run; without a
  // fixed clock each call reads the current time.
  const reports::RunOptions unattended{.attended = false,
                                       .clock = [&request] { return request.clock ? *request.clock : now(); }};
  const auto produce_into = [&](std::FILE* stream, const std::string& name) {
    reports::StreamSink sink(stream, name);
    return reports::produce(report->definition(), sink, limits, unattended);
  };

  OutputFile out(request.output);
  if (!out.stream()) return fail(out.failure());
  if (const std::string failure = produce_into(out.stream(), output_name(request.output)); !failure.empty())
    return fail(failure);
  // Damage may come to light only while the records are read, so this is asked after the report is
  // produced and before commit puts the file in place.
  if (std::string damaged = damaged_data_file(); !damaged.empty()) return fail(damaged);
  if (!out.commit()) return fail(out.failure());
  return kDone;
}

}  // namespace kel::cli
