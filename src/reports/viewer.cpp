/*
 * Shows a report file page by page and moves through it by key. Lines are fetched by number
 * through a page cache, a line index and a line reader, so the report is read about as far as the
 * user has looked, and its length is known once a fetch has run past the end. Key handlers move
 * the top line or the left column, redraw or scroll, and leave a message that the main loop shows
 * before the next key.
 */
#include "reports/viewer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "data/globals.h"
#include "reports/viewer_help.h"
#include "reports/viewer_line_index.h"
#include "reports/viewer_line_reader.h"
#include "reports/viewer_page_cache.h"
#include "reports/viewer_screen.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/records/raw_file.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports {
namespace {

using data::MESSAGE_TEXT;
using viewer::kPageLines;
using viewer::LineText;

// Fetching it reads and indexes the whole report.
constexpr int64_t kBeyondAnyLine = std::numeric_limits<int64_t>::max();
// Right moves while left is below this, so left stops at 181, which shows columns
// 181 to 255 of the widest line.
constexpr int kLastLeft = 180;

constexpr std::string_view kStartOfReport = "*** Start of Report ***";
constexpr std::string_view kEndOfReport = "*** End of Report ***";

// Whether `line` contains `text` (upper case) when its letters are taken as upper case.
bool contains_upper(std::string_view line, std::string_view text) {
  // Folds just the line's byte, and just a to z: 'a' (97) - 32 is 'A' (65). Other bytes are
  // compared as they are.
  auto same = [](char a, char b) { return (a >= 'a' && a <= 'z' ? char(a - 32) : a) == b; };
  return std::search(line.begin(), line.end(), text.begin(), text.end(), same) != line.end();
}

class Viewer {
 public:
  explicit Viewer(records::RawFile& report)
      : reader_(report), index_(reader_, [this] { if (screen_) screen_->show_reading(); }), cache_(index_) {}

  void run() {
    index_.create();
    screen_.emplace();
    draw();
    MESSAGE_TEXT.clear();
    for (;;) {
      screen_->show_message(MESSAGE_TEXT.view());
      screen_->show_position(top_, bottom_, left_);
      const int key = screen::ask();
      // A message lasts for one key: it is cleared before the key is handled, which may set a new
      // one.
      MESSAGE_TEXT.clear();
      if (key == key::Esc || key == key::CtrlEsc) return;
      handle(key);
    }
  }

 private:
  // Counts the lines indexed so far, so last_top() is the report's real last page only after
  // everything was read: with 100 lines, 100 - 22 = 78.
  int64_t lines() const { return index_.lines_indexed(); }
  // The top that shows the last 23 lines.
  int64_t last_top() const { return std::max<int64_t>(1, lines() - (kPageLines - 1)); }

  void handle(int key) {
    switch (key) {
      case key::Up: return up();
      case key::Down: return down();
      case key::PgUp: return page_up();
      case key::PgDn: return page_down();
      case key::CtrlPgUp:
        if (top_ > 1) move_to(1);
        MESSAGE_TEXT = kStartOfReport;
        return;
      case key::CtrlPgDn:
        // The result is not used, as no such line exists; the fetch makes lines() the full count
        // that last_top() needs.
        cache_.fetch(kBeyondAnyLine, line_);
        move_to(last_top());
        MESSAGE_TEXT = kEndOfReport;
        return;
      case key::Home:
        if (left_ > 1) shift_to(1);
        return;
      case key::End: return shift_to_longest();
      case key::Right:
        if (left_ < kLastLeft) shift_to(left_ + 10);
        return;
      case key::Left:
        if (left_ > 1) shift_to(left_ - 10);
        return;
      case key::ctrl('s'):
        screen_->ask_search_text();
        if (!screen_->search_text().blank()) search();
        return;
      case key::ctrl('n'):
        if (screen_->search_text().blank()) screen_->ask_search_text();
        if (!screen_->search_text().blank()) search();
        return;
      case key::f(1): return viewer::show_help();
      default: return;
    }
  }

  void up() {
    if (top_ <= 1) {
      MESSAGE_TEXT = kStartOfReport;
      return;
    }
    // The bottom line leaves the screen only when the page was full: from top 5, bottom 27 becomes
    // 26, but bottom 20 has room below it and stays.
    if (bottom_ == top_ + kPageLines - 1) --bottom_;
    --top_;
    screen_->scroll(-1);
    if (cache_.fetch(top_, line_)) screen_->show_line(1, line_, left_);
  }

  void down() {
    if (!cache_.fetch(top_ + kPageLines, line_)) {
      MESSAGE_TEXT = kEndOfReport;
      return;
    }
    ++top_;
    ++bottom_;
    screen_->scroll(1);
    screen_->show_line(viewer::kTextRows, line_, left_);
  }

  void page_up() {
    if (top_ > kPageLines) return move_to(top_ - kPageLines);
    if (top_ > 1) move_to(1);
    MESSAGE_TEXT = kStartOfReport;
  }

  void page_down() {
    // Until the end is known, the next page exists when its first line does.
    const bool next_page = index_.all_read() ? top_ + 2 * kPageLines - 1 <= lines()
                                             : cache_.fetch(top_ + kPageLines, line_);
    if (next_page) {
      top_ += kPageLines;
    } else {
      top_ = last_top();
      MESSAGE_TEXT = kEndOfReport;
    }
    draw();
  }

  void shift_to_longest() {
    size_t longest = 0;
    for (int64_t n = top_; n <= bottom_; ++n) {
      if (cache_.fetch(n, line_)) longest = std::max(longest, line_.trimmed().size());
    }
    const int m = int(longest);
    // Keeps left_ at 1 plus a multiple of 10, so that steps of 10 back end exactly at 1: a longest
    // line of 132 gives 132 - 2 - 69 = 61, and one of 255 gives 181.
    shift_to(std::max(1, m - m % 10 - 69));
  }

  void search() {
    screen_->show_message("*** Searching ***");
    screen::refresh();
    const std::string text(screen_->search_text().trimmed());
    // Starts below the top line, so that a repeated search goes past a match shown there.
    for (int64_t n = top_ + 1;; ++n) {
      if (!cache_.fetch(n, line_)) {
        MESSAGE_TEXT = "*** Not Found ***";
        return;
      }
      if (contains_upper(line_.view(), text)) {
        move_to(index_.all_read() && n + kPageLines - 1 > lines() ? last_top() : n);
        MESSAGE_TEXT = "*** Found ***";
        return;
      }
    }
  }

  void move_to(int64_t top) {
    top_ = top;
    draw();
  }

  void shift_to(int left) {
    left_ = left;
    draw();
  }

  // The screen from line top.
  void draw() {
    int row = 1;
    for (; row <= viewer::kTextRows; ++row) {
      const int64_t n = top_ + row - 1;
      if (!cache_.fetch(n, line_)) break;
      bottom_ = n;
      screen_->show_line(row, line_, left_);
    }
    if (row <= viewer::kTextRows) screen_->blank_lines(row);
  }

  // Members are built in this order, which must be kept: index_ takes reader_, and cache_ takes
  // index_.
  viewer::LineReader reader_;
  viewer::LineIndex index_;
  viewer::PageCache cache_;
  std::optional<viewer::ViewerScreen> screen_;
  int64_t top_ = 1;
  int64_t bottom_ = 0;
  int left_ = 1;
  LineText line_;  // the current line text
};

}  // namespace

void VIEW_(std::string_view file_name) {
  records::RawFile report;
  report.open(std::string(rtrim(file_name)));
  if (records::errorcode() != 0) return;
  Viewer(report).run();
}

}  // namespace kel::reports
