// The report run frame: every report is one report definition produced into a sink
// (report_sink.h). The frame walks one file in the order of one key with progress
// counters on the status line, lets the user pause or abort with Ctrl-Esc, writes
// through the output engine (report_output.h), handles group breaks, and has the
// sink deliver the result (shown on screen, handed to a printer port).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/limits.h"
#include "reports/report_block.h"
#include "reports/report_sink.h"
#include "services/calendar.h"
#include "services/records/indexed_file.h"

namespace kel::reports {

// One group level of a group report; level 1 (the first) is the outer one.
struct GroupLevel {
  // The key field of the level, a view of the field in the file's record buffer:
  // a new group starts where its bytes change.
  std::string_view field{};
  Block header{};
  Block footer{};
  // Lookups for the header's slots, made just before it is printed.
  std::function<void()> before_header{};
  // Every group of this level starts on a new page: after its footer the page is
  // filled, unless the report is ending.
  bool new_page = false;
};

struct ReportDef {
  std::string_view title;                     // REPORT_TITLE
  records::IndexedFile& (*file)() = nullptr;  // the file walked
  void* record = nullptr;                     // its record buffer
  records::KeyId key = 0;                     // the order walked
  bool build_index = false;                   // BUILD the key first (duplicates ignored)
  int page_length = 0;
  Block page_header{};
  Block page_footer{};
  Block detail{};
  std::vector<GroupLevel> groups{};  // none, one or two levels
  Block end_line{};                  // a single CR unless the report says otherwise
  // Fetch hooks: a record that fails the filter (given the run's limits) is counted
  // as processed, not printed (a group report whose filter passes nothing prints no
  // group blocks); after_read makes the lookups of a record to print.
  std::function<bool(const Limits&)> filter{};
  std::function<void()> after_read{};
  // Given the record a few entries ahead of the one just read (when it is in
  // memory already), to bring what its lookups will read into the cache.
  std::function<void(const char*)> ahead{};
  // Before the output is created (a report's own totals start here), and after
  // each detail is printed.
  std::function<void()> at_start{};
  std::function<void()> after_detail{};
};

// How a run is watched.
struct RunOptions {
  // Someone at the screen sees the status line, may pause or abort with a key, and
  // is told of a failure in a box; with nobody there (the command line) there is no
  // status line, no key polling and no index build, and the first read error ends
  // the run.
  bool attended = true;
  // The date and time the page headers show, taken after each fetch.
  std::function<Clock()> clock = now;
};

// Produces the report into `sink`, which it opens once, before the first byte, and
// closes and has deliver at the end. Empty when the report was written and
// delivered; else the first failure in words (someone at the screen was told).
std::string produce(const ReportDef& def, ReportSink& sink, const Limits& limits = {},
                    const RunOptions& options = {});

// Runs a report procedure: asks for the destination and, when the user starts the
// report, produces it there.
void run_report(const ReportDef& def);
// Produces a report to the destination REPORT_DEVICE names (with `screen` set, to
// "$TReport.TMP" shown in the viewer and deleted afterwards), within the limits of
// LIMIT_FROM and LIMIT_TO.
void produce_report(const ReportDef& def, bool screen);

// The first line of every page header: "Date:", the date, the time, the page label
// at its column and REPORT_PAGE right-aligned in columns 78 to 80, 80 wide. Its
// slots show the date and time of the fetch before the page.
Block page_header(std::string_view page_label, int label_col, std::vector<std::string> more_lines);
// The page footer of most reports: one empty line and a form feed.
Block form_feed_footer();

// The progress line for the counters (before centring).
std::string progress_text(int64_t total, int64_t processed, int64_t printed);

}  // namespace kel::reports
