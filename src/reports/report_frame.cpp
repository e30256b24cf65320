#include "reports/report_frame.h"

#include <chrono>
#include <cstring>
#include <string>

#include "data/file_walk.h"
#include "data/globals.h"
#include "dialogs/chkerr.h"
#include "dialogs/status_line.h"
#include "reports/destination.h"
#include "reports/destination_sink.h"
#include "reports/notice.h"
#include "reports/related_records.h"
#include "reports/report_output.h"
#include "services/records/error_state.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(25);
// How far ahead of the walk the lookups' answers are brought into the cache: far
// enough that a miss to memory ends before the record is reached.
constexpr size_t kLookAhead = 8;

std::string count_text(int64_t n) {
  return std::string(trim(screen::format_number(n, screen::Picture::number(11, 0, true, false))));
}

// SHOWCANCEL_: the notice that ends a report the user aborted.
void SHOWCANCEL_(ReportSink& sink) {
  sink.write("**********************\r\n*  REPORT CANCELLED  *\r\n**********************\r\n\f\r\n");
}

class Run {
 public:
  Run(const ReportDef& def, ReportSink& sink, const Limits& limits, const RunOptions& options)
      : def_(def),
        file_(def.file()),
        record_(static_cast<char*>(def.record)),
        size_(file_.layout().record_length),
        sink_(sink),
        limits_(limits),
        options_(options),
        attended_(options.attended),
        layout_{def.page_length, &def.page_header, &def.page_footer, &data::REPORT_LINE, &data::REPORT_PAGE},
        main_(layout_, sink) {}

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
  void look_up_for_group(const GroupLevel& group);
  void print_group_footers(size_t from);
  void check_breaks();
  bool failed(const std::string& why);
  void finish();

  const ReportDef& def_;
  records::IndexedFile& file_;
  char* record_;
  size_t size_;
  ReportSink& sink_;
  const Limits& limits_;
  const RunOptions& options_;
  bool attended_;
  ReportLayout layout_;
  ReportOutput main_;
  std::string failure_;
  bool stop_ = false;
  int64_t total_ = 0, processed_ = 0, printed_ = 0;
  std::chrono::steady_clock::time_point progress_due_{};
  std::vector<std::string> saved_keys_;  // value of each group level's field
  std::string last_printed_;             // record image of the last detail printed
  std::string breaking_;                 // record image of the record that broke a group
};

void Run::produce() {
  total_ = file_.records();
  forget_lookups(file_, def_.filter ? 0 : std::max<int64_t>(total_, 0));
  if (attended_) dialogs::open_status_screen();
  status("");

  // The walk starts at the key's first entry whatever the buffer holds; what the
  // buffer holds is printed only by the group blocks of an empty file, so it is
  // cleared to blanks rather than to the lowest values (NUL bytes on the paper);
  // their lookups still find nothing (look_up_for_group).
  file_.clear();

  status(center("Building Index", 80));
  // Every write keeps the indexes current as well, so the build changes nothing a
  // report reads; the command line, which never writes to a data file, leaves it out.
  if (def_.build_index && attended_) {
    file_.build(def_.key);
    if (records::errorcode() != records::kDuplicateKey && !read_ok()) return finish();
  }
  status("");

  if (def_.at_start) def_.at_start();
  // The output always begins with one CR, whatever follows it.
  if (failed(sink_.open())) return finish();
  sink_.write("\r");

  file_.set(def_.key);
  fetch();
  main_.set_time(options_.clock());
  main_.open();
  // When the filter passes no record, the buffer holds one that lies outside it:
  // the run prints no group blocks rather than a group that is not in the report.
  const bool grouped = !def_.groups.empty() && !(def_.filter && printed_ == 0);
  if (grouped) print_group_headers(0);

  while (!stop_) {
    if (grouped) last_printed_.assign(record_, size_);
    main_.print(def_.detail);
    if (def_.after_detail) def_.after_detail();
    fetch();
    // Every page header shows the date and time of the fetch before it.
    main_.set_time(options_.clock());
    if (!stop_ && grouped) check_breaks();
  }
  if (grouped) print_group_footers(0);

  main_.print(def_.end_line);
  main_.close();
  if (screen::keycode() == key::CtrlEsc) SHOWCANCEL_(sink_);
  if (failed(sink_.close())) return finish();
  failed(sink_.deliver());
  finish();
}

// A destination that could not be created, written or delivered is told to the user
// (the report would otherwise be lost without a word).
bool Run::failed(const std::string& why) {
  if (why.empty()) return false;
  tell(why);
  return true;
}

void Run::finish() {
  data::ACTION_CODE = 0;
  dialogs::close_status_screen();
}

void Run::fetch() {
  for (;;) {
    // NEXT alone tells the end of the walk from a read that failed, which goes to
    // CHKERR rather than ending the report as if the file were complete; asking
    // EOF first would read the same entry twice.
    const bool read = data::read_next(file_);
    if (!read_ok()) return;
    if (!read) {
      stop_ = true;
      return;
    }
    ++processed_;
    if (def_.ahead) {
      if (const char* coming = file_.ahead(kLookAhead)) def_.ahead(coming);
    }
    show_progress();

    if (attended_ && screen::keyboard() != 0) {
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

    if (def_.filter && !def_.filter(limits_)) continue;

    if (def_.after_read) def_.after_read();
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
  if (attended_) acknowledge(message);
  if (failure_.empty()) failure_ = message;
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
    look_up_for_group(group);
    main_.print(group.header);
    saved_keys_[level] = std::string(group.field);
  }
}

// With no record read (an empty file) the buffer holds no code to look up: the
// lookups are made with it at its lowest values, which find nothing, so the group's
// name prints blank rather than the text of a record whose code is blank. What the
// header prints of the walked record itself stays blank.
void Run::look_up_for_group(const GroupLevel& group) {
  if (!group.before_header) return;
  if (processed_ > 0) return group.before_header();
  file_.clear(-1);
  group.before_header();
  file_.clear();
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

std::string produce(const ReportDef& def, ReportSink& sink, const Limits& limits, const RunOptions& options) {
  Run run(def, sink, limits, options);
  run.produce();
  return run.failure();
}

void run_report(const ReportDef& def) {
  data::REPORT_TITLE = def.title;
  uint8_t screen = 0;
  data::ACTION_CODE = 2;
  GETDEVICE_(screen);
  if (data::ACTION_CODE != 0) return;
  if (screen) data::REPORT_DEVICE = kScreenFile;
  produce_report(def, screen != 0);
}

void produce_report(const ReportDef& def, bool screen) {
  DestinationSink destination(data::REPORT_DEVICE.view(), screen);
  produce(def, destination, Limits{data::LIMIT_FROM, data::LIMIT_TO});
}

Block page_header(std::string_view page_label, int label_col, std::vector<std::string> more_lines) {
  std::vector<std::string> lines{at({{1, "Date:"}, {label_col, page_label}})};
  lines.insert(lines.end(), more_lines.begin(), more_lines.end());
  return Block(std::move(lines),
               {computed(1, 7, 8, [](const RunState& run) { return format_mmddyy(run.clock.day); }),
                computed(1, 16, 7,
                         [](const RunState& run) { return format_time_ampm(run.clock.hour, run.clock.minute); }),
                computed(1, 78, 3, [](const RunState& run) {
                  return picture_text(run.page, screen::Picture::number(3, 0, false, false));
                })});
}

Block form_feed_footer() { return Block::bytes("\r\n\r\f\r", 1); }

std::string progress_text(int64_t total, int64_t processed, int64_t printed) {
  return count_text(total) + " Records, " + count_text(processed) + " Processed, " + count_text(printed) +
         " Printed,  [Ctrl-Esc] to Abort";
}

}  // namespace kel::reports
