// The report output engine: a report definition's output with its page header,
// page footer and page length. One engine serves every report; the frame
// (report_frame.h) drives it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "reports/report_block.h"
#include "services/fixed_string.h"

namespace kel::reports {

// What the engine needs of a report definition.
struct ReportLayout {
  int page_length = 0;                 // body lines per page; 0 = no paging
  const Block* page_header = nullptr;  // none for the opening report
  const Block* page_footer = nullptr;
  int16_t* line = nullptr;  // REPORT_LINE of a main report
  int16_t* page = nullptr;  // REPORT_PAGE of a main report
  // The destination variable (REPORT_DEVICE), seen through a view of its bytes:
  // the engine reads it when it opens and when it closes.
  std::string_view destination;
};

class ReportOutput {
 public:
  explicit ReportOutput(const ReportLayout& layout);
  ~ReportOutput();  // closes the file without a footer (a report left open)
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Opens the destination (a leading "+" appends) and prints the first page header.
  // A destination that cannot be created, or that is one of the program's own files
  // (own_files.h), leaves the report open with nowhere to write: failure() tells,
  // and the error state holds the DOS code.
  void open();
  // A detail, group or end block, breaking the page when it does not fit; the page
  // header or footer block is printed as a header or footer. Opens the report first
  // if needed.
  void print(const Block& block);
  void print_page_header();
  void print_page_footer();
  // Prints the last page footer (unless the destination begins with "*") and
  // closes the output.
  void close();

  // The system error (errno) of the first failure to create or write the output;
  // 0 when all went well.
  int failure() const { return failure_; }
  // That failure in words for the user; empty when all went well.
  std::string failure_message() const;
  // The destination as it was opened: trimmed, without "+".
  const std::string& name() const { return name_; }

 private:
  std::FILE* open_output(const std::string& path, bool append);
  void write(const std::string& bytes);
  // The line and page variables belong to the report procedure, which may change
  // them between blocks; the engine reads them back each time.
  int line() const { return layout_.line ? *layout_.line : line_; }
  int page() const { return layout_.page ? *layout_.page : page_; }
  void set_line(int value);
  void set_page(int value);

  const ReportLayout& layout_;
  bool open_ = false;
  std::FILE* out_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // out_'s, which it outlives
  int failure_ = 0;
  bool own_file_ = false;  // the failure: the destination is one of the program's files
  std::string name_;
  int used_ = 0;
  int line_ = 0;      // shown to the definition's line variable, if it has one
  int16_t page_ = 0;  // and its page variable (a SHORT, as REPORT_PAGE is)
  std::string scratch_;
};

// The name a destination variable's output is opened under: trailing blanks
// removed and a leading "+" (which makes the output append) dropped with the blanks
// after it.
std::string destination_name(std::string_view destination);

// The time of day as the page headers show it: "hh:mmAM", 12-hour, the hour
// right-aligned without a leading zero, the hour after midnight as 12.
std::string format_time_ampm(int hour, int minute);

}  // namespace kel::reports
