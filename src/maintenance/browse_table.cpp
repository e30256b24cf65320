#include "maintenance/browse_table.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "data/globals.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/screen/field_builders.h"
#include "services/screen/grid.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::maintenance {
namespace {

using data::ACTION_CODE;

constexpr int kLeadField = 1;   // catches the way out
constexpr int kPassField = 2;   // passes on into the list
constexpr int kListField = 3;

BrowseReads g_reads;

struct Entry {
  std::string key;  // the key components as the record holds them, end to end
  int64_t pointer;
  std::string text;
};

// Where the key's components lie in the record image.
struct Component {
  size_t offset, length;
};

std::vector<Component> key_components(const records::Layout& layout, records::KeyId key) {
  std::vector<Component> components;
  for (int field : layout.keys[size_t(key)].components) {
    const records::FieldSpec& f = layout.fields[size_t(field)];
    components.push_back({f.offset, f.length});
  }
  return components;
}

// What a fill from a value takes as its target when no record lies at or after the
// value: the last record (a typed search) or none (opening at a value).
enum class BeyondEnd { LastRecord, NoTarget };

bool is_search_key(int code) { return key::printable(code) || code == key::Backspace; }

class BrowseTable {
 public:
  explicit BrowseTable(const TableSpec& spec)
      : spec_(spec),
        file_(spec.file()),
        components_(key_components(file_.layout(), spec.key)),
        screen_(with_fields(spec)) {}

  void run();

 private:
  screen::ScreenDef with_fields(const TableSpec& spec) {
    screen::ScreenDef def = spec.screen;
    def.fields = {screen::hot_field(spec.hot_row, spec.hot_col), screen::hot_field(spec.hot_row, spec.hot_col)};
    screen::FieldDef list = screen::point_field(spec.list_row, spec.bar_col);
    list.invisible = true;  // the rows and the bar are drawn by the table
    list.var = screen::NumberVar{[this] { return int64_t(bar_); }, [this](int64_t v) { bar_ = int(v); }};
    list.empty = [this] { return page_.empty(); };
    def.fields.push_back(std::move(list));
    return def;
  }

  // The key components of the buffer, and back.
  std::string buffer_key() const {
    std::string key;
    for (const Component& c : components_) key.append(spec_.buffer + c.offset, c.length);
    return key;
  }
  void load_key(std::string_view key) {
    size_t at = 0;
    for (const Component& c : components_) {
      std::memcpy(spec_.buffer + c.offset, key.data() + at, c.length);
      at += c.length;
    }
  }
  std::string_view first_component() const { return {spec_.buffer + components_.front().offset, components_.front().length}; }
  void restore_range() {
    if (spec_.range) std::memcpy(spec_.buffer + components_.front().offset, range_value_.data(), range_value_.size());
  }
  const Component& search_component() const { return components_.back(); }

  // NEXT or PREVIOUS, stopped by the end of the file or of the range.
  bool read(bool forward) {
    ++g_reads.by_key;
    forward ? file_.next() : file_.previous();
    if (records::errorcode() != records::kOk) return false;
    if (spec_.range && first_component() != range_value_) {
      restore_range();
      return false;
    }
    return true;
  }
  Entry entry() { return Entry{buffer_key(), file_.pointer(), spec_.row_text()}; }

  // Sequential positions around page entries: NEXT reads the first entry after `e`,
  // PREVIOUS the last entry before it, whether or not `e` still exists.
  void position_after(const Entry& e) {
    load_key(e.key);
    file_.set_value_pointer(spec_.key, e.pointer + 1);
  }
  void position_before(const Entry& e) {
    load_key(e.key);
    file_.set_value_pointer(spec_.key, e.pointer - 1);
  }
  void position_on(const Entry& e) {
    load_key(e.key);
    file_.set_value_pointer(spec_.key, e.pointer);
  }
  // The buffer cleared to the lowest (-1) or highest (1) values, within the range.
  void position_at_end(int sign) {
    file_.clear(sign);
    restore_range();
    spec_.range ? file_.set_value(spec_.key) : file_.set(spec_.key);
  }

  int count() const { return int(page_.size()); }
  void push_back(Entry e) {
    page_.push_back(std::move(e));
    if (count() > spec_.page_size) page_.pop_front();
  }
  void push_front(Entry e) {
    page_.push_front(std::move(e));
    if (count() > spec_.page_size) page_.pop_back();
  }

  // Page fills.
  void first_page();
  void last_page();
  void fill_from(const Entry& e);
  void fill_from_value(BeyondEnd beyond_end);
  void fill_forward(int already_read);
  void refill_without_highlighted();
  void read_back_before_front(int n);
  void finish_fill();
  void scroll_forward();
  void scroll_back();

  // Drawing.
  void draw_row(int row);
  void draw_rows();
  void move_bar(int row);
  void show_description();
  void show_search();

  // Actions of the list.
  void search();
  bool load_highlighted();
  void add_record();
  bool handle_moves(int code);
  bool list_action(int code);

  const TableSpec& spec_;
  records::IndexedFile& file_;
  std::vector<Component> components_;
  std::deque<Entry> page_;
  int bar_ = 1;
  int64_t target_ = 0;
  std::string search_;
  int16_t saved_action_ = 0;
  bool offer_add_ = true;
  std::string range_value_;
  screen::Screen screen_;
};

void BrowseTable::first_page() {
  page_.clear();
  position_at_end(-1);
  for (int n = 0; n < spec_.page_size && read(true); ++n) page_.push_back(entry());
  finish_fill();
}

// The bar goes to the last row, unless the fill has a target on the page.
void BrowseTable::last_page() {
  page_.clear();
  position_at_end(1);
  for (int n = 0; n < spec_.page_size && read(false); ++n) page_.push_front(entry());
  bar_ = count();
  finish_fill();
}

// Fills the page from the record `e`, or from the first one after it when it is
// gone.
void BrowseTable::fill_from(const Entry& e) {
  target_ = e.pointer;
  position_on(e);
  page_.clear();
  fill_forward(0);
}

// Fills the page from the first record whose key is not below the buffer's value;
// that record is the target.
void BrowseTable::fill_from_value(BeyondEnd beyond_end) {
  page_.clear();
  file_.set_value(spec_.key);
  ++g_reads.by_key;
  file_.next();
  if (records::errorcode() != records::kOk && beyond_end == BeyondEnd::LastRecord) {
    file_.set(spec_.key);
    ++g_reads.by_key;
    file_.previous();
  }
  if (records::errorcode() != records::kOk) {
    restore_range();
    return fill_forward(0);  // the last page
  }
  target_ = file_.pointer();
  if (spec_.range && first_component() != range_value_) {
    restore_range();
    return fill_forward(0);  // nothing of the range at or after the value
  }
  page_.push_back(entry());
  fill_forward(1);
}

// Reads forward until the page has taken `page_size` records in this fill. When the
// end comes first and the fill started on an empty page, the page is topped up from
// before its first entry, so that it shows the last page of the file (or of the
// range) rather than a part-empty one.
void BrowseTable::fill_forward(int already_read) {
  const bool started_empty = count() == already_read;
  int n = already_read;
  for (; n < spec_.page_size && read(true); ++n) push_back(entry());
  if (n < spec_.page_size && started_empty) {
    if (page_.empty()) return last_page();
    read_back_before_front(spec_.page_size - count());
  }
  finish_fill();
}

// The page again from its first entry, the bar on the same row: after the record
// under it went, the one that followed it.
void BrowseTable::refill_without_highlighted() {
  const Entry first = page_.front();
  position_on(first);
  page_.clear();
  fill_forward(0);
}

void BrowseTable::read_back_before_front(int n) {
  position_before(page_.front());
  for (int i = 0; i < n && read(false); ++i) push_front(entry());
}

void BrowseTable::finish_fill() {
  if (target_ != 0) {
    for (int row = 1; row <= count(); ++row) {
      if (page_[size_t(row - 1)].pointer == target_) bar_ = row;
    }
  }
  bar_ = std::clamp(bar_, 1, std::max(1, count()));
  target_ = 0;
  draw_rows();
  file_.clear();
  restore_range();
}

void BrowseTable::scroll_forward() {
  if (page_.empty()) return;
  position_after(page_.back());
  if (!read(true)) return;
  const bool full = count() == spec_.page_size;
  push_back(entry());
  if (full) {
    screen_.window().scroll(spec_.list_row, spec_.bar_col, spec_.page_size, spec_.bar_width, 1, spec_.list_attr);
    draw_row(bar_ - 1);
  }
  draw_row(bar_);
  draw_row(count());
}

void BrowseTable::scroll_back() {
  if (page_.empty()) return;
  position_before(page_.front());
  if (!read(false)) return;
  const bool full = count() == spec_.page_size;
  push_front(entry());
  if (full) {
    screen_.window().scroll(spec_.list_row, spec_.bar_col, spec_.page_size, spec_.bar_width, -1, spec_.list_attr);
    draw_row(bar_ + 1);
    draw_row(bar_);
    draw_row(1);
  } else {
    draw_rows();
  }
}

void BrowseTable::draw_row(int row) {
  if (row < 1 || row > spec_.page_size) return;
  screen::Window& w = screen_.window();
  const int window_row = spec_.list_row + row - 1;
  const screen::Attr attr = row == bar_ && row <= count() ? spec_.bar_attr : spec_.list_attr;
  w.blank(window_row, spec_.bar_col, 1, spec_.bar_width, attr);
  if (row <= count()) {
    const int room = spec_.bar_col + spec_.bar_width - spec_.text_col;
    w.show(window_row, spec_.text_col, pad(page_[size_t(row - 1)].text, size_t(room)), attr);
  }
}

void BrowseTable::draw_rows() {
  for (int row = 1; row <= spec_.page_size; ++row) draw_row(row);
}

void BrowseTable::move_bar(int row) {
  const int old = bar_;
  bar_ = row;
  draw_row(old);
  draw_row(bar_);
}

void BrowseTable::show_description() {
  if (!spec_.description) return;
  const TextSlot& slot = *spec_.description;
  const std::string text = page_.empty() ? std::string() : slot.text();
  screen_.window().show(slot.row, slot.col, pad(text, size_t(slot.width)), slot.attr);
}

void BrowseTable::show_search() {
  screen::Window& w = screen_.window();
  w.show(spec_.search_row, spec_.search_col, pad(search_, search_component().length), spec_.search_attr);
  screen::set_cursor(w.top() + spec_.search_row - 1, w.left() + spec_.search_col - 1 + int(search_.size()));
}

// Reads the highlighted record by pointer into the buffer; false when it is gone.
bool BrowseTable::load_highlighted() {
  if (page_.empty()) return false;
  ++g_reads.by_pointer;
  file_.get_by_number(page_[size_t(bar_ - 1)].pointer);
  const bool ok = records::errorcode() == records::kOk;
  restore_range();
  return ok;
}

void BrowseTable::search() {
  const Component& c = search_component();
  std::memcpy(spec_.buffer + c.offset, pad(search_, c.length).data(), c.length);
  restore_range();
  fill_from_value(BeyondEnd::LastRecord);
}

void BrowseTable::add_record() {
  file_.clear();
  restore_range();
  ACTION_CODE = 1;
  file_.get_by_number(0);  // no current record
  if (spec_.form) spec_.form();
}

// Bar moves and scrolls; true when `code` was one.
bool BrowseTable::handle_moves(int code) {
  switch (code) {
    case key::Up:
    case key::Left:
    case key::ShiftTab:
      bar_ == 1 ? scroll_back() : move_bar(bar_ - 1);
      return true;
    case key::Down:
    case key::Right:
    case key::Tab:
      bar_ == spec_.page_size || bar_ + 1 > count() ? scroll_forward() : move_bar(bar_ + 1);
      return true;
    case key::End:
      move_bar(std::max(1, count()));
      return true;
    case key::Home:
      move_bar(1);
      return true;
    default:
      return false;
  }
}

// The action keys of the list; false when the table is to be left.
bool BrowseTable::list_action(int code) {
  switch (code) {
    case key::Ins:
    case key::alt('a'):
      add_record();
      if (ACTION_CODE == 0) fill_from(entry());
      return true;
    case key::Enter:
    case key::CtrlEnter:
    case key::alt('c'): {
      const Entry highlighted = page_[size_t(bar_ - 1)];
      const bool read_ok = load_highlighted();
      if (read_ok && saved_action_ == 4 && code == key::Enter) {
        ACTION_CODE = 0;
        return false;
      }
      if (read_ok) {
        ACTION_CODE = 2;
        if (spec_.form) spec_.form();
      }
      if (!read_ok) {
        fill_from(highlighted);
      } else if (ACTION_CODE == 0 && file_.pointer() == 0) {
        refill_without_highlighted();  // the form found it deleted by another user
      } else if (ACTION_CODE == 0) {
        fill_from(entry());
      }
      return true;
    }
    case key::Del:
    case key::alt('d'):
      if (load_highlighted()) {
        ACTION_CODE = 3;
        if (spec_.form) spec_.form();
        if (ACTION_CODE == 0) refill_without_highlighted();
      }
      return true;
    case key::PgDn:
      position_after(page_.back());
      fill_forward(0);
      return true;
    case key::PgUp:
      read_back_before_front(spec_.page_size);
      finish_fill();
      return true;
    case key::CtrlPgUp:
      bar_ = 1;
      first_page();
      return true;
    case key::CtrlPgDn:
      last_page();
      return true;
    case key::alt('q'):
      return false;
    default:
      return true;
  }
}

void BrowseTable::run() {
  if (spec_.on_open) spec_.on_open();
  if (spec_.range) range_value_ = std::string(first_component());
  saved_action_ = ACTION_CODE;
  screen::hide_cursor();
  // Field 1 is passed first and hands on the last key seen: an Esc that closed the
  // caller's form must not close the table as it opens.
  screen::set_keycode(0);
  file_.cache(spec_.key, 0.25);

  if (ACTION_CODE == 4) {
    if (file_.pointer() != 0) {
      fill_from(entry());
    } else {
      fill_from_value(BeyondEnd::NoTarget);
    }
  } else {
    bar_ = 1;
    first_page();
  }

  // Passing the lead fields changes neither the bar nor the buffer: the record
  // loaded for the pass before stays.
  bool reload = true;
  for (;;) {
    ACTION_CODE = saved_action_;
    if (reload) {
      load_highlighted();
      show_description();
    }
    reload = true;

    screen::alert_clear();
    screen::alert(key::CtrlEsc);
    screen::alert(key::CtrlEnter);
    screen::alert(key::Tab);
    screen::alert(key::ShiftTab);
    screen::alert(key::Home, key::Down);
    screen::alert(key::alt('a'));
    screen::alert(key::alt('c'));
    screen::alert(key::alt('d'));
    screen::alert(key::alt('q'));
    screen_.accept();

    const int code = screen::keycode();
    if (code == key::CtrlEsc) break;
    const bool moved = handle_moves(code);

    const int field = screen_.field();
    if (field == kLeadField) {
      if (code == key::Esc || code == key::alt('q') || !offer_add_) break;
      reload = moved;
      continue;
    }
    if (field == kPassField) {
      // Esc or Alt-Q backed up out of the list: the way out. (Selecting the lead
      // field would reach it with no key in the next ACCEPT.)
      if (code == key::Esc || code == key::alt('q')) break;
      screen_.select(kListField);
      search_.clear();
      show_search();
      reload = moved;
      continue;
    }
    if (field != kListField) continue;

    if (page_.empty()) {
      add_record();
      target_ = ACTION_CODE == 0 ? file_.pointer() : 0;
      first_page();
      if (page_.empty()) {
        offer_add_ = false;
        screen_.select(kLeadField);
      }
      continue;
    }

    if (key::printable(code)) {
      if (search_.size() < search_component().length) search_ += char(code);
    } else if (code == key::Backspace) {
      if (!search_.empty()) search_.pop_back();
    } else {
      search_.clear();
    }
    show_search();
    if (is_search_key(code)) {
      // Type-ahead first, one search after. The search runs on the whole text typed
      // since, even when this last key changed nothing (a character beyond the
      // key's width): the keys before it were deferred.
      if (is_search_key(screen::keyboard())) continue;
      if (!search_.empty()) search();
      continue;
    }
    if (!list_action(code)) break;
  }
  page_.clear();
}

}  // namespace

void run_browse_table(const TableSpec& spec) {
  BrowseTable table(spec);
  table.run();
}

BrowseReads browse_reads() { return g_reads; }
void reset_browse_reads() { g_reads = {}; }
void count_joined_read() { ++g_reads.joined; }

}  // namespace kel::maintenance
