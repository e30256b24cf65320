#include "reports/report_frame.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "data/globals.h"
#include "dialogs/status_line.h"
#include "reports/destination.h"
#include "reports/lookups.h"
#include "reports/notice.h"
#include "reports/print_handover.h"
#include "services/records/posix_error.h"
#include "reports/printer.h"
#include "reports/report_output.h"
#include "reports/viewer.h"
#include "services/calendar.h"
#include "services/records/error_state.h"
#include "services/records/text_file.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"
#include "dialogs/chkerr.h"

namespace kel::reports {

using data::REPORT_DEVICE;

namespace {

constexpr const char* kScreenFile = "$TReport.TMP";
constexpr auto kProgressInterval = std::chrono::milliseconds(25);

// The date and time the page headers show: those of the fetch before the page.
Clock g_page_clock;

std::string count_text(int64_t n) {
  return std::string(trim(screen::format_number(n, screen::Picture::number(11, 0, true, false))));
}

// The opening report: it creates (or empties) the destination with one CR.
const ReportLayout& opening_layout() {
  static const ReportLayout layout{59, nullptr, nullptr, nullptr, nullptr, REPORT_DEVICE.view()};
  return layout;
}

class Run {
 public:
  Run(const ReportDef& def, bool screen, bool attended)
      : def_(def),
        file_(def.file()),
        record_(static_cast<char*>(def.record)),
        size_(file_.layout().record_length),
        layout_{def.page_length,    &def.page_header,   &def.page_footer,
                &data::REPORT_LINE, &data::REPORT_PAGE, device_.view()},
        main_(layout_),
        screen_(screen),
        attended_(attended) {}

  void produce();
  const std::string& failure() const { return failure_; }

 private:
  void fetch();
  enum class Progress { kWhenDue, kNow };
  void show_progress(Progress when = Progress::kWhenDue);
  void status(std::string_view text);
  bool read_ok();
  void tell(const std::string& message);
  void print_group_headers(size_t from);
  void print_group_footers(size_t from);
  void check_breaks();
  bool open_print_job();
  bool destination_failed(const ReportOutput& output);
  void view_and_remove();
  void finish();

  const ReportDef& def_;
  records::IndexedFile& file_;
  char* record_;
  size_t size_;
  // The main report's destination: REPORT_DEVICE with the "+" that makes it append
  // to what the opening report wrote. One character wider than REPORT_DEVICE, so
  // that the "+" never pushes the last character of a 30-character name out.
  Str<31> device_;
  ReportLayout layout_;
  ReportOutput main_;
  bool screen_;
  // Someone at the screen sees the status line, may press keys, and is told of a
  // failure in a box; with nobody there the first failure ends the run and is
  // given back in words.
  bool attended_;
  std::string failure_;
  bool stop_ = false;
  int64_t total_ = 0, processed_ = 0, printed_ = 0;
  std::chrono::steady_clock::time_point progress_due_{};
  std::unique_ptr<PrintJob> job_;
  std::vector<std::string> saved_keys_;  // value of each group level's field
  std::string last_printed_;             // record image of the last detail printed
  std::string breaking_;                 // record image of the record that broke a group
};

void Run::produce() {
  forget_lookups(file_);
  if (attended_) dialogs::open_status_screen();  // 3
  status("");
  total_ = file_.records();

  // 4. The walk starts at the key's first entry whatever the buffer holds; what the
  // buffer holds is printed only by the group blocks of an empty file, so it is
  // cleared to blanks rather than to the lowest values (NUL bytes on the paper).
  file_.clear();

  status(center("Building Index", 80));  // 5
  // Every write keeps the indexes current as well, so the build changes nothing a
  // report reads; the command line, which never writes to a data file, leaves it out.
  if (def_.build_index && attended_) {
    file_.build(def_.key);
    if (records::errorcode() != records::kDuplicateKey && !read_ok()) return finish();
  }
  status("");

  if (def_.at_start) def_.at_start();
  if (!open_print_job()) return finish();

  {  // 6
    ReportOutput opening(opening_layout());
    static const Block kCarriageReturn;
    opening.print(kCarriageReturn);
    opening.close();
    if (destination_failed(opening)) return finish();
  }

  file_.set(def_.key);  // 7
  fetch();

  g_page_clock = now();  // 8
  bool plus = !REPORT_DEVICE.view().starts_with("+");
  device_ = plus ? "+" + REPORT_DEVICE.str() : REPORT_DEVICE.str();

  main_.open();  // 9
  if (destination_failed(main_)) return finish();
  // When the filter passes no record, the buffer holds one that lies outside it:
  // the run prints no group blocks rather than a group that is not in the report.
  const bool grouped = !def_.groups.empty() && !(def_.filter && printed_ == 0);
  if (grouped) print_group_headers(0);

  while (!stop_) {  // 10
    if (grouped) last_printed_.assign(record_, size_);
    main_.print(def_.detail);
    if (def_.after_detail) def_.after_detail();
    fetch();
    g_page_clock = now();
    if (!stop_ && grouped) check_breaks();
  }
  if (grouped) print_group_footers(0);
  // The status window saves nothing: its last line stays on the screen, so it shows
  // the final counts, whatever the rate limit skipped.
  if (processed_ > 0) show_progress(Progress::kNow);

  main_.print(def_.end_line);                // 11
  if (plus) device_ = REPORT_DEVICE.view();  // 12
  main_.close();                             // 13
  if (destination_failed(main_)) return finish();

  if (screen::keycode() == key::CtrlEsc) SHOWCANCEL_();  // 14

  if (job_) {
    std::string why = attended_ ? hand_over(*job_, destination_name(REPORT_DEVICE.view()))
                                : job_->submit([] { return true; });
    if (!why.empty()) tell("The report was not printed. " + destination_name(REPORT_DEVICE.view()) + ": " + why);
  }
  if (screen_) view_and_remove();  // 15
  finish();
}

// A report to a printer port is spooled and handed over when it is complete.
bool Run::open_print_job() {
  int port = printer_port(destination_name(REPORT_DEVICE.view()));
  if (!port) return true;
  job_ = std::make_unique<PrintJob>(port);
  if (job_->error().empty()) return true;
  tell("The report was not printed. " + destination_name(REPORT_DEVICE.view()) + ": " + job_->error());
  return false;
}

// A destination that could not be created or written is told to the user (the
// report would otherwise be lost without a word); nothing is then shown or printed.
bool Run::destination_failed(const ReportOutput& output) {
  if (output.failure() == 0) return false;
  tell(output.failure_message());
  if (screen_) std::remove(kScreenFile);
  screen_ = false;
  job_.reset();
  return true;
}

void Run::view_and_remove() {
  VIEW_(rtrim(REPORT_DEVICE.view()));
  errno = 0;
  if (std::remove(kScreenFile) == 0) {
    records::clear_error();
  } else {
    records::set_error(records::dos_error(errno));
  }
  dialogs::CHKERR();
}

void Run::finish() {  // 16
  data::ACTION_CODE = 0;
  dialogs::close_status_screen();
}

void Run::fetch() {
  for (;;) {
    // EOF looks ahead by reading the file, so a read error can show here first;
    // it goes to CHKERR like an error of NEXT rather than ending the report as if
    // the file were complete.
    bool at_end = file_.eof();  // 1
    if (!read_ok()) return;
    if (at_end) {
      stop_ = true;
      return;
    }
    file_.next();  // 2
    if (!read_ok()) return;
    ++processed_;
    show_progress();

    if (attended_ && screen::keyboard() != 0) {  // 4
      show_progress(Progress::kNow);
      if (screen::ask() == key::CtrlEsc) {
        stop_ = true;
        return;
      }
      dialogs::set_status_text(center("[Ctrl-Esc] to abort.  Any other key to continue.", 80));
      if (screen::ask() == key::CtrlEsc) {
        stop_ = true;
        return;
      }
      progress_due_ = {};  // the progress line returns at once
    }

    if (def_.filter && !def_.filter()) continue;  // 5

    if (def_.after_read) def_.after_read();  // 6
    ++printed_;
    show_progress();
    return;
  }
}

// The status line reaches the terminal only when the screen is shown (a few times a
// second while a report runs) or when the program waits for a key, so its text is
// made only then: a large report spends no time on counts that nobody sees.
void Run::show_progress(Progress when) {
  if (!attended_) return;
  const auto now = std::chrono::steady_clock::now();
  if (when == Progress::kWhenDue && now < progress_due_) return;
  progress_due_ = now + kProgressInterval;
  dialogs::set_status_text(center(progress_text(total_, processed_, printed_), 80));
  screen::refresh();
}

void Run::status(std::string_view text) {
  if (attended_) dialogs::set_status_text(text);
}

// A read error goes to CHKERR, which ends the program; with nobody at the screen it
// stops the run instead.
bool Run::read_ok() {
  if (attended_) {
    dialogs::CHKERR();
    return true;
  }
  if (records::errorcode() == records::kOk) return true;
  if (failure_.empty()) failure_ = std::string(file_.layout().file_name) + ": " + records::error();
  stop_ = true;
  return false;
}

void Run::tell(const std::string& message) {
  if (attended_) {
    acknowledge(message);
  } else if (failure_.empty()) {
    failure_ = message;
  }
}

// Group breaks: after a fetch, the outermost level whose field changed closes its
// groups and those inside it, and opens them again for the new record. Fields are
// compared as key values are, ignoring case: the walk orders "borland" with
// "BORLAND", and they are one group, not several interleaved ones.
void Run::check_breaks() {
  for (size_t level = 0; level < def_.groups.size(); ++level) {
    if (compare_upper(def_.groups[level].field, saved_keys_[level]) != 0) {
      print_group_footers(level);
      print_group_headers(level);
      return;
    }
  }
}

void Run::print_group_headers(size_t from) {
  saved_keys_.resize(def_.groups.size());
  for (size_t level = from; level < def_.groups.size(); ++level) {
    const GroupLevel& group = def_.groups[level];
    if (group.before_header) group.before_header();
    main_.print(group.header);
    saved_keys_[level] = std::string(group.field);
  }
}

// Footers belong to the groups that end, so they are printed with the last record
// printed back in the buffer, innermost first; then the record that broke the
// groups is put back.
void Run::print_group_footers(size_t from) {
  breaking_.assign(record_, size_);
  if (!last_printed_.empty()) std::memcpy(record_, last_printed_.data(), size_);
  for (size_t level = def_.groups.size(); level-- > from;) {
    const GroupLevel& group = def_.groups[level];
    main_.print(group.footer);
    if (group.new_page) {
      data::REPORT_LINE = 0;
      if (!stop_) {
        main_.print_page_footer();
        main_.print_page_header();
      }
    }
  }
  std::memcpy(record_, breaking_.data(), size_);
}

}  // namespace

void run_report(const ReportDef& def) {
  data::REPORT_TITLE = def.title;  // 1
  uint8_t screen = 0;
  data::ACTION_CODE = 2;  // 2
  GETDEVICE_(screen);
  if (data::ACTION_CODE != 0) return;
  if (screen) REPORT_DEVICE = kScreenFile;
  produce_report(def, screen != 0);
}

void produce_report(const ReportDef& def, bool screen) {
  Run run(def, screen, true);
  run.produce();
}

std::string produce_report_unattended(const ReportDef& def) {
  Run run(def, false, false);
  run.produce();
  return run.failure();
}

void SHOWCANCEL_() {
  // The file the report went to: a name the user typed with a leading "+" names the
  // same file without it, as it did for the report itself.
  records::TextFile notice(output_path(destination_name(REPORT_DEVICE.view())));
  notice.open();
  static constexpr std::string_view kLines[] = {"**********************", "*  REPORT CANCELLED  *",
                                                "**********************", "\f"};
  static constexpr std::string_view kLocations[] = {"SHWCNCL_/29", "SHWCNCL_/30", "SHWCNCL_/31",
                                                    "SHWCNCL_/32"};
  for (size_t i = 0; i < 4; ++i) {
    notice.add(kLines[i]);
    dialogs::CHKERR(kLocations[i]);
  }
  notice.close();
}

Block page_header(std::string_view page_label, int label_col, std::vector<std::string> more_lines) {
  std::vector<std::string> lines{at({{1, "Date:"}, {label_col, page_label}})};
  lines.insert(lines.end(), more_lines.begin(), more_lines.end());
  return Block(std::move(lines),
               {own(1, 7, 8, [] { return format_mmddyy(g_page_clock.day); }),
                own(1, 16, 7, [] { return format_time_ampm(g_page_clock.hour, g_page_clock.minute); }),
                own(1, 78, 3, [] {
                  return picture_text(data::REPORT_PAGE, screen::Picture::number(3, 0, false, false));
                })});
}

Block form_feed_footer() { return Block::bytes("\r\n\r\f\r", 1); }

std::string progress_text(int64_t total, int64_t processed, int64_t printed) {
  return count_text(total) + " Records, " + count_text(processed) + " Processed, " + count_text(printed) +
         " Printed,  [Ctrl-Esc] to Abort";
}

}  // namespace kel::reports
