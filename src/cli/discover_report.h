// The report of kelvanor discover: what was read, then the counts, then the four
// lists; or the lists alone as CSV rows (STATUS is add, there, missing or
// unmatched), for a script.
#pragma once

#include <cstdio>
#include <string>

#include "cli/discover_input.h"
#include "cli/discover_plan.h"

namespace kel::cli {

struct ReportFacts {
  std::string system, description;  // the system/user, as text
  InputFormat format;
  size_t products;    // discovered
  bool new_system;    // not on file before: added (or to be added)
  bool prune;         // the missing installations are (or are to be) deleted
  bool applied;       // written; else a dry run
};

void print_report(const Plan& plan, const ReportFacts& facts, std::FILE* out);
// The heading, counts and outcome (the report without its lists).
void print_summary(const Plan& plan, const ReportFacts& facts, std::FILE* out, const char* line_start = "");
void print_csv(const Plan& plan, std::FILE* out);

}  // namespace kel::cli
