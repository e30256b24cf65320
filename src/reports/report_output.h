// The report output engine: a report definition's output with its page header,
// page footer and page length. One engine serves every report; the frame
// (report_frame.h) drives it.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_block.h"
#include "reports/report_sink.h"

namespace kel::reports {

// What the engine needs of a report definition.
struct ReportLayout {
  int page_length = 0;                 // body lines per page; 0 = no paging
  const Block* page_header = nullptr;  // none for the opening report
  const Block* page_footer = nullptr;
  int16_t* line = nullptr;  // REPORT_LINE of a main report
  int16_t* page = nullptr;  // REPORT_PAGE of a main report
};

class ReportOutput {
 public:
  // Writes to `sink`, which its owner opens and closes.
  ReportOutput(const ReportLayout& layout, ReportSink& sink) : layout_(layout), sink_(sink) {}
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Prints the first page header.
  void open();
  // A detail, group or end block, breaking the page when it does not fit; the page
  // header or footer block is printed as a header or footer. Opens the report first
  // if needed.
  void print(const Block& block);
  void print_page_header();
  void print_page_footer();
  // Prints the last page footer, unless the sink leaves it out.
  void close();
  // The date and time the page headers show from now on.
  void set_time(const Clock& clock) { run_.clock = clock; }

 private:
  // Appends the block's image, its slots filled, to what is being written.
  void render(const Block& block);
  // The line and page variables belong to the report procedure, which may change
  // them between blocks; the engine reads them back each time.
  int line() const { return layout_.line ? *layout_.line : line_; }
  int page() const { return layout_.page ? *layout_.page : page_; }
  void set_line(int value);
  void set_page(int value);

  const ReportLayout& layout_;
  ReportSink& sink_;
  bool open_ = false;
  RunState run_;
  int used_ = 0;
  int line_ = 0;      // shown to the definition's line variable, if it has one
  int16_t page_ = 0;  // and its page variable (a SHORT, as REPORT_PAGE is)
  std::string scratch_;
};

// The time of day as the page headers show it: "hh:mmAM", 12-hour, the hour
// right-aligned without a leading zero, the hour after midnight as 12.
std::string format_time_ampm(int hour, int minute);

}  // namespace kel::reports
