/*
 * Prints a finished plan as text or as CSV and changes neither the plan nor the files.
 * print_report is print_summary followed by the four lists, while print_summary can also stand
 * alone with a caller's text before each line. The facts choose the wording, such as a dry run or
 * a written one; the lists and their counts come from the plan.
 */
#include "cli/discover_report.h"

#include "cli/csv.h"

namespace kel::cli {
namespace {

// Zero takes the plural: "0 installations", "1 installation".
std::string count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A dry run and a real one share the same description of the work. With 2 to add, 1 missing and
// prune it is "2 installations added, 1 installation deleted", behind "Written:" or the options
// that would write it.
std::string outcome(const Plan& plan, const ReportFacts& facts) {
  std::string work = count(plan.to_add.size(), "installation", "installations") + " added";
  if (facts.prune) work += ", " + count(plan.missing.size(), "installation", "installations") + " deleted";
  if (facts.new_system) work += ", the system/user " + facts.system + " added";
  if (facts.applied) return "Written: " + work + ".";
  return "Nothing written (a dry run); --apply" + std::string(facts.prune ? " --prune" : "") + " would write: " + work +
         ".";
}

void print_list(const char* title, const std::vector<PlanEntry>& list, bool package, std::FILE* out) {
  // An empty list prints nothing, not even its title.
  if (list.empty()) return;
  std::fprintf(out, "\n%s\n", title);
  for (const PlanEntry& e : list) {
    // Missing installations have no discovered name, so their line ends after the product.
    // Unmatched names have no package and are printed with `package` false.
    if (package && e.name.empty())
      std::fprintf(out, "  %-8s  %s\n", e.nickname.c_str(), e.product.c_str());
    else if (package)
      std::fprintf(out, "  %-8s  %-30s  %s %s\n", e.nickname.c_str(), e.product.c_str(), e.name.c_str(),
                   e.version.c_str());
    else
      std::fprintf(out, "  %s %s\n", e.name.c_str(), e.version.c_str());
  }
}

}  // namespace

void print_summary(const Plan& plan, const ReportFacts& facts, std::FILE* out, const char* line_start) {
  // The temporary strings behind these c_str() calls live until the whole call has ended, so they
  // must stay inside it.
  std::fprintf(out, "%s%s (%s%s): %s read as %s\n", line_start, facts.system.c_str(), facts.description.c_str(),
               facts.new_system ? ", not on file before" : "", count(facts.products, "product", "products").c_str(),
               std::string(format_name(facts.format)).c_str());
  const std::pair<size_t, const char*> counts[] = {
      {plan.to_add.size(), "to add"},
      {plan.there.size(), "already there"},
      {plan.missing.size(), "there but not discovered"},
  };
  for (const auto& [n, what] : counts)
    std::fprintf(out, "%s%6zu %s %s\n", line_start, n, n == 1 ? "installation" : "installations", what);
  std::fprintf(out, "%s%6zu %s not matched\n", line_start, plan.unmatched.size(),
               plan.unmatched.size() == 1 ? "name" : "names");
  std::fprintf(out, "%s%s\n", line_start, outcome(plan, facts).c_str());
}

void print_report(const Plan& plan, const ReportFacts& facts, std::FILE* out) {
  print_summary(plan, facts, out);
  print_list("To add:", plan.to_add, true, out);
  print_list("Already there:", plan.there, true, out);
  // The title says "deleted" only when the deletion was both asked for and written; in a dry run
  // with prune the installations are still on file.
  print_list(facts.prune && facts.applied ? "Not discovered (deleted):" : "Not discovered:", plan.missing, true, out);
  print_list("Not matched:", plan.unmatched, false, out);
}

void print_csv(const Plan& plan, std::FILE* out) {
  std::string line;
  // The line is empty only before STATUS, which marks that field as the first of its row.
  for (const char* name : {"STATUS", "SOFTWARE", "PRODUCT", "NAME", "VERSION"})
    append_csv_field(name, line.empty(), line);
  line += "\r\n";
  const std::pair<const char*, const std::vector<PlanEntry>*> lists[] = {
      {"add", &plan.to_add}, {"there", &plan.there}, {"missing", &plan.missing}, {"unmatched", &plan.unmatched}};
  for (const auto& [status, list] : lists) {
    for (const PlanEntry& e : *list) {
      // The rows all gather in one string that is no longer empty here, so the first field is
      // marked by hand.
      append_csv_field(status, true, line);
      for (const std::string* field : {&e.nickname, &e.product, &e.name, &e.version})
        append_csv_field(*field, false, line);
      line += "\r\n";
    }
  }
  // Written in one go at the end; a plan with four empty lists still gives the header row.
  std::fwrite(line.data(), 1, line.size(), out);
}

}  // namespace kel::cli
