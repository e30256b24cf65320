/*
 * Carries out one discover request as a chain of steps that share the members of Discover. The
 * list and the map are read and checked first, then the system/user is looked up, the plan is made
 * and, with --apply, written, and last the report is printed. Each step returns an exit status,
 * and the first one other than 0 ends the run, its message already told. The record buffer USE
 * carries the system/user from find_system to the report.
 */
#include "cli/discover.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "cli/discover_input.h"
#include "cli/discover_map.h"
#include "cli/discover_plan.h"
#include "cli/discover_report.h"
#include "cli/exit_status.h"
#include "cli/progress.h"
#include "cli/tables.h"
#include "data/records.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/records/history.h"

namespace kel::cli {
namespace {

using data::USE;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

void tell(const std::string& where, const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals)
    std::fprintf(stderr, "kelvanor: %s:%ld: %s\n", where.c_str(), r.line, r.reason.c_str());
}

// The --system id and --add-system description as the system/user form would store
// them (its letters turned to capitals as the form turns them), in `record`; else
// why not.
std::optional<std::string> system_fault(const DiscoverRequest& request, data::UseRecord& record) {
  // The rules are parallel to the layout's fields, so one index serves both. Without --add-system
  // only SYSTEMID is checked and stored.
  const domain::RecordRules& rules = domain::system_rules();
  const records::Layout& layout = data::use_layout();
  char* image = reinterpret_cast<char*>(&record);
  for (size_t f = 0; f < layout.fields.size(); ++f) {
    const bool id = layout.fields[f].name == "SYSTEMID";
    if (!id && !request.add_system) continue;
    if (auto fault = store_field_text(layout.fields[f], rules.fields[f],
                                      id ? upper(request.system) : request.description, image))
      return std::string(id ? "--system: " : "--add-system: ") + *fault;
  }
  return std::nullopt;
}

// Reads the map into `text`; 0, else the exit status (told). No map named and none
// in the directory is an empty map.
int read_map_text(const std::string& named, std::string& text) {
  const std::string path = named.empty() ? kDiscoverMapName : named;
  File in(std::fopen(path.c_str(), "rb"), std::fclose);
  // Only a missing default map counts as empty. A map named by the user has to exist, and a
  // default one that is there but cannot be opened is an error too.
  if (!in) return named.empty() && errno == ENOENT ? int(kDone) : fail(path + ": " + std::strerror(errno));
  char chunk[1 << 16];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, in.get())) {
    text.append(chunk, n);
    // Tested after each chunk, so the text never grows more than one chunk past the bound.
    if (text.size() > kMaxInputBytes)
      return fail(path + ": longer than " + std::to_string(kMaxInputBytes >> 20) + " MiB", kProblems);
  }
  return std::ferror(in.get()) ? fail(path + ": cannot be read: " + std::strerror(errno)) : int(kDone);
}

class Discover {
 public:
  explicit Discover(const DiscoverRequest& request) : request_(request) {}
  int run();

 private:
  int read_input();
  int read_rules();
  int find_system();
  int reconcile_and_write();
  int report();

  // Held by reference: the request must outlive this object.
  const DiscoverRequest& request_;
  DiscoveredList list_;
  Catalogue catalogue_;
  std::vector<MapRule> rules_;
  std::vector<std::string> problems_;
  data::UseRecord system_{};
  bool new_system_ = false;
  Plan plan_;
};

int Discover::read_input() {
  const bool standard_input = request_.input == "-";
  const std::string name = standard_input ? "standard input" : request_.input;
  // Standard input gets a deleter that does nothing, as it is not ours to close. The plus sign
  // turns the lambda into a plain function pointer, so that both branches have one type.
  File in(standard_input ? stdin : std::fopen(request_.input.c_str(), "rb"),
          standard_input ? +[](std::FILE*) { return 0; } : std::fclose);
  if (!in) return fail(name + ": " + std::strerror(errno));
  std::optional<InputFormat> format;
  if (!request_.from.empty() && !(format = input_format_named(request_.from)))
    return fail("--from: not a format (dpkg, rpm, csv or json)", kUsage);
  // One refused line is enough to stop the run, before anything is looked up or written.
  list_ = read_discovered(in.get(), format);
  if (list_.refusals.empty()) return kDone;
  tell(name, list_.refusals);
  return fail(name + ": nothing done", std::ferror(in.get()) ? kFailed : kProblems);
}

int Discover::read_rules() {
  std::string text;
  if (int status = read_map_text(request_.map, text)) return status;
  const DiscoverMap map = parse_map(text);
  const std::string name = request_.map.empty() ? kDiscoverMapName : request_.map;
  if (!map.refusals.empty()) {
    tell(name, map.refusals);
    return fail(name + ": nothing done", kProblems);
  }
  // Unlike a refused line of the map, the problems gathered here do not stop the run: report()
  // prints them and they make the exit status 1.
  rules_ = usable_rules(map, catalogue_, name, problems_);
  return kDone;
}

int Discover::find_system() {
  records::IndexedFile& use = data::use_file();
  use.clear();
  // The key is taken from the record buffer, so it is filled in between clear and get.
  USE.SYSTEMID = system_.SYSTEMID.view();
  use.get(data::USE_KEY::BY_SYSTEMID);
  if (records::errorcode() == records::kOk) return kDone;
  if (records::errorcode() != records::kRecordNotFound)
    return fail(std::string(use.layout().file_name) + ": " + records::error());
  const std::string id = text_of(system_.SYSTEMID.view());
  if (!request_.add_system)
    return fail("system/user " + id + " is not on file (--add-system \"DESCRIPTION\" adds it); nothing done",
                kProblems);
  // Only the buffer is filled here. Nothing is written yet; new_system_ tells apply_plan of the
  // addition, and a run without --apply just reports it.
  USE = system_;
  new_system_ = true;
  return kDone;
}

int Discover::reconcile_and_write() {
  const records::history::ChangeScope one_change;  // the system/user and its installations: one change
  records::IndexedFile& sbs = data::sbs_file();
  // The installations are read inside the transaction that writes, so that what
  // is written is what the report says.
  if (request_.apply) {
    sbs.begin_writes();
    if (records::errorcode() != records::kOk)
      return fail(std::string(sbs.layout().file_name) + ": " + records::error());
  }
  const Matcher matcher(catalogue_, rules_);
  if (!make_plan(list_.products, matcher, catalogue_, plan_)) {
    // The words are taken before end_writes, while the error is still that of make_plan.
    const std::string why = std::string(sbs.layout().file_name) + ": " + records::error();
    sbs.end_writes(false);
    return fail(why);
  }
  if (!request_.apply) return kDone;
  // With 5 installations to add, 2 missing ones and a new system/user this makes 8 with --prune
  // and 6 without.
  const int64_t writes = int64_t(plan_.to_add.size() + (request_.prune ? plan_.missing.size() : 0) + new_system_);
  Progress progress("discover", writes);
  const std::string why = apply_plan(plan_, request_.prune, new_system_, [&](int64_t n) { progress.update(n); });
  if (why.empty()) return kDone;
  // Only the system/user may have gone in, committed before the installations.
  data::use_file().get(data::USE_KEY::BY_SYSTEMID);
  // Finding the record says something only for a system/user this run meant to add; one that was
  // on file before is found in either case.
  const bool system_kept = new_system_ && records::errorcode() == records::kOk;
  return fail(why + (system_kept ? "; the system/user was added, no installation was written" : "; nothing written"));
}

int Discover::report() {
  const ReportFacts facts{.system = text_of(USE.SYSTEMID.view()),
                          .description = text_of(USE.DESCRIPTION.view()),
                          .format = list_.format,
                          .products = list_.products.size(),
                          .new_system = new_system_,
                          .prune = request_.prune,
                          .applied = request_.apply};
  // Problems, and with --csv the summary, go to standard error, so that standard output holds
  // nothing but CSV.
  for (const std::string& p : problems_) std::fprintf(stderr, "kelvanor: %s\n", p.c_str());
  if (request_.csv) {
    print_csv(plan_, stdout);
    print_summary(plan_, facts, stderr, "kelvanor: ");
  } else {
    print_report(plan_, facts, stdout);
  }
  // Output is buffered, so a full disk may show only at the flush. By now an applied plan is
  // written, and the message has to say so.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return fail(std::string("cannot write the report") + (request_.apply ? " (what it tells was written)" : "") + ": " +
                std::strerror(errno));
  }
  // Unmatched products give status 1 even when the plan was applied in full.
  return problems_.empty() && plan_.unmatched.empty() ? kDone : kProblems;
}

int Discover::run() {
  // Arguments are checked before any input is read, since read_input may wait on standard input.
  if (auto fault = system_fault(request_, system_)) return fail(*fault, kUsage);
  if (int status = read_input()) return status;
  // The catalogue has to be read before the steps below: usable_rules, the matcher and make_plan
  // all work on it.
  if (!catalogue_.read()) return fail(std::string(data::reg_layout().file_name) + ": " + records::error());
  for (auto step : {&Discover::read_rules, &Discover::find_system, &Discover::reconcile_and_write}) {
    if (int status = (this->*step)()) return status;
  }
  return report();
}

}  // namespace

int run_discover(const DiscoverRequest& request) {
  Discover discover(request);
  return discover.run();
}

}  // namespace kel::cli
