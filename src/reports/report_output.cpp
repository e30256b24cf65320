/*
 * Splits a report into pages as its blocks arrive. Before writing a block, print compares the body
 * lines used so far with the page length and, if it does not fit, closes the page and starts
 * another. Each piece is built in one shared scratch buffer, then written to the sink whole.
 */
#include "reports/report_output.h"

#include <cstdio>

namespace kel::reports {

void ReportOutput::open() {
  if (open_) return;
  open_ = true;
  set_line(1);
  set_page(0);
  print_page_header();
}

void ReportOutput::render(const Block& block) {
  run_.page = page();
  block.render(scratch_, run_);
}

void ReportOutput::print(const Block& block) {
  if (&block == layout_.page_header) return print_page_header();
  if (&block == layout_.page_footer) return print_page_footer();
  if (!open_) open();
  int p = layout_.page_length;
  int l = block.lines();
  if (p != 0 && l > 0 && used_ + l > p) {
    // A footer with lines leaves used_ above p, so a page already closed gets no second one.
    if (used_ <= p) print_page_footer();
    print_page_header();
  }
  scratch_.clear();
  render(block);
  sink_.write(scratch_);
  set_line(line() + l);
  used_ += l;
}

void ReportOutput::print_page_header() {
  set_page(page() + 1);
  set_line(1);
  const Block* header = layout_.page_header;
  if (header) {
    scratch_.clear();
    render(*header);
    sink_.write(scratch_);
  }
  set_line((header ? header->lines() : 0) + 1);
  // Header lines count in the line variable but not here: after a 3-line header, line is 4 and
  // used_ 0.
  used_ = 0;
}

void ReportOutput::print_page_footer() {
  const Block* footer = layout_.page_footer;
  if (!footer) return;
  int p = layout_.page_length;
  // With p 60 and used_ 57, three LFs push the footer below the body.
  int fill = (p != 0 && used_ <= p) ? p - used_ : 0;
  set_line(line() + fill);
  scratch_.assign(1, '\r');
  scratch_.append(size_t(fill), '\n');
  render(*footer);
  sink_.write(scratch_);
  set_line(line() + footer->lines());
  used_ += fill + footer->lines();
}

void ReportOutput::close() {
  if (!open_) return;
  if (sink_.last_footer()) print_page_footer();
  open_ = false;
}

void ReportOutput::set_line(int value) {
  line_ = value;
  if (layout_.line) *layout_.line = int16_t(value);
}

void ReportOutput::set_page(int value) {
  page_ = int16_t(value);
  if (layout_.page) *layout_.page = page_;
}

std::string format_time_ampm(int hour, int minute) {
  // Hour 0 gives 12AM, 13 gives 1PM.
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d%s", h12, minute, hour < 12 ? "AM" : "PM");
  return text;
}

}  // namespace kel::reports
