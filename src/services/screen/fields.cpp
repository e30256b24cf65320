#include "services/screen/fields.h"

#include <algorithm>
#include <optional>

#include "services/screen/entry_editor.h"
#include "services/screen/field_value.h"
#include "services/screen/input.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"
#include "services/screen/menu_field.h"

namespace kel::screen {
namespace {

// What the user did in a field that waits for keys.
struct Leave {
  enum Kind { Forward, Back, Alerted } kind;
  int key;
};

int next_screen_id() {
  static int last = 0;
  return ++last;
}

bool backing_key(int key) { return key == key::Esc || key == key::Up || key == key::ShiftTab; }

// The value a field shows when it is not being edited.
struct FieldState {
  std::string text;  // entry fields: the held text
  // Entry fields: the value last shown from the variable or stored into it. A text
  // left as it was stands for this value, not for what the picture would read
  // from it.
  std::optional<Value> known;
  int bar = 0;       // menu fields: the entry under the bar, from 0
  int chosen = -1;   // menu fields: the entry last chosen, -1 for none
  // Menu fields: the bar moved or an entry chosen since the variable was shown. A
  // menu left untouched gives its variable back as it was, even a value none of its
  // entries stands for.
  bool touched = false;
};

int variable_width(const FieldDef& def) {
  if (const auto* t = std::get_if<TextVar>(&def.var)) return t->width;
  return kCols;  // no variable: nothing cuts the text
}

std::string variable_text(const FieldDef& def) {
  if (const auto* t = std::get_if<TextVar>(&def.var)) return std::string(t->data, size_t(t->width));
  return {};
}

}  // namespace

struct Screen::Impl {
  ScreenDef def;
  const int id;  // tells this screen's KEYCODE from another's
  std::unique_ptr<Window> window;
  std::vector<FieldState> states;
  int selected = 1, field = 0, choice = 0;
  bool completing = false;
  int completed_while_completing = 0;

  explicit Impl(ScreenDef d) : def(std::move(d)), id(next_screen_id()) {}

  int count() const { return int(def.fields.size()); }
  bool valid(int n) const { return n >= 1 && n <= count(); }
  FieldDef& fd(int n) { return def.fields[size_t(n - 1)]; }
  FieldState& st(int n) { return states[size_t(n - 1)]; }
  int next(int n) const { return n >= count() ? 1 : n + 1; }
  Attr colour(int attr) const { return attr == kBase ? def.base : Attr(attr); }

  void draw_items();
  void draw(int n, bool editing);
  void draw_entry(int n, const EditBuffer& b, int& offset);
  void draw_menu(int n, bool editing);
  void display(int n);
  void update(int n);
  void erase(int n);

  void finish(int n, int key, int then_selected);
  void finish_alerted(int n, int key);
  bool complete_automatically(int n);
  void choose(int n);
  std::optional<Value> value_of(int n, std::string_view text);
  void hold(int n, const Value& value);
  Leave edit_entry(int n);
  Leave wait_pause(int n);
  Leave edit_menu(int n);
  Leave wait_point();
  Leave work_in(int n);  // the user's keys in a field that waits for them
  void accept();
};

void Screen::Impl::draw_items() {
  Window& w = *window;
  for (const Item& item : def.items) {
    if (const auto* t = std::get_if<Text>(&item)) {
      w.show(t->row, t->col, t->text, t->attr);
    } else if (const auto* b = std::get_if<Box>(&item)) {
      if (b->fill) w.blank(b->row + 1, b->col + 1, b->rows - 2, b->cols - 2, b->attr);
      w.box(b->row, b->col, b->rows, b->cols, b->attr, b->style);
    } else if (const auto* f = std::get_if<Fill>(&item)) {
      w.fill(f->row, f->col, f->rows, f->cols, f->ch, f->attr);
    } else if (const auto* l = std::get_if<Line>(&item)) {
      w.hline(l->row, l->col, l->len, l->attr, l->tees);
    } else if (const auto* s = std::get_if<Shadow>(&item)) {
      if (s->keep_chars) {
        w.shadow_over(s->row, s->col, s->rows, s->cols, s->attr);
      } else {
        w.blank(s->row, s->col, s->rows, s->cols, s->attr);
      }
    }
  }
}

void Screen::Impl::draw(int n, bool editing) {
  const FieldDef& d = fd(n);
  switch (d.kind) {
    case FieldKind::Entry:
      if (!d.invisible) window->show(d.row, d.col, st(n).text.substr(0, size_t(shown_width(d))), editing ? d.edit_attr : d.attr);
      break;
    case FieldKind::Pause:
      if (!d.invisible) window->show(d.row, d.col, d.prompt, d.prompt_attr);
      break;
    case FieldKind::Menu:
      draw_menu(n, editing);
      break;
    case FieldKind::Hot:
    case FieldKind::PassThrough:
    case FieldKind::Point:
      break;
  }
}

void Screen::Impl::draw_entry(int n, const EditBuffer& b, int& offset) {
  const FieldDef& d = fd(n);
  const int shown = shown_width(d);
  const int held = int(b.text.size());
  const int at = held > 0 ? std::min(b.pos, held - 1) : 0;
  // A variable longer than its field scrolls under it to keep the cursor in view.
  if (at < offset) offset = at;
  if (shown > 0 && at >= offset + shown) offset = at - shown + 1;
  if (!d.invisible) window->show(d.row, d.col, pad(std::string_view(b.text).substr(size_t(offset)), size_t(shown)), d.edit_attr);
  set_cursor(window->top() + d.row - 1, window->left() + d.col - 1 + std::min(b.pos - offset, std::max(shown - 1, 0)));
}

void Screen::Impl::draw_menu(int n, bool editing) {
  const FieldDef& d = fd(n);
  const int bar = st(n).bar;
  for (size_t i = 0; i < d.entries.size(); ++i) {
    const MenuEntry& e = d.entries[i];
    window->show(e.row, e.col, e.text, int(i) == bar ? d.bar_attr : d.entry_attr);
  }
  if (d.invisible) return;
  const std::string shown = bar < int(d.entries.size()) ? std::string(trim(d.entries[size_t(bar)].text)) : "";
  window->show(d.row, d.col, pad(shown, size_t(shown_width(d))), editing ? d.edit_attr : d.attr);
}

void Screen::Impl::display(int n) {
  FieldDef& d = fd(n);
  if (d.kind == FieldKind::Entry) {
    st(n).known = value_of_variable(d);
    st(n).text = st(n).known->text;
  }
  if (d.kind == FieldKind::Menu) {
    st(n).bar = start_entry(d.entries, variable_text(d), variable_width(d), st(n).chosen);
    st(n).touched = false;
  }
  draw(n, false);
}

void Screen::Impl::update(int n) {
  FieldDef& d = fd(n);
  if (d.kind == FieldKind::Entry) {
    if (auto value = value_of(n, st(n).text)) store(d, *value);
  } else if (d.kind == FieldKind::Menu && st(n).touched && st(n).bar < int(d.entries.size())) {
    store_text(d, stored_text(d.entries[size_t(st(n).bar)].text, variable_width(d)));
  }
}

void Screen::Impl::erase(int n) {
  FieldDef& d = fd(n);
  if (d.kind != FieldKind::Entry && d.kind != FieldKind::Menu) return;
  clear_variable(d);
  display(n);
  if (d.kind == FieldKind::Entry) {
    // A number or date field shows blank, not a zero, once erased.
    st(n).text = std::string(size_t(held_width(d)), ' ');
    draw(n, false);
  }
}

void Screen::Impl::finish(int n, int key, int then_selected) {
  field = n;
  set_keycode_from(id, key);
  selected = then_selected;
  if (completing) {
    completed_while_completing = n;
    // Completion runs to the end of the screen once; it does not go round again.
    if (n == count()) completing = false;
  }
}

void Screen::Impl::finish_alerted(int n, int key) {
  field = n;
  set_keycode_from(id, key);
  selected = n;
  choice = 0;
}

void Screen::Impl::choose(int n) {
  FieldDef& d = fd(n);
  FieldState& s = st(n);
  store_text(d, stored_text(d.entries[size_t(s.bar)].text, variable_width(d)));
  s.chosen = s.bar;
  s.touched = true;
  choice = s.bar + 1;
  draw(n, false);
}

// One field completed as if Enter were pressed; false when it must be edited
// by the user after all (a blank required field, a text that does not fit).
bool Screen::Impl::complete_automatically(int n) {
  FieldDef& d = fd(n);
  switch (d.kind) {
    case FieldKind::Entry: {
      FieldState& s = st(n);
      if (d.required && trim(s.text).empty()) return false;
      const auto value = value_of(n, s.text);
      if (!value) {
        beep();
        return false;
      }
      hold(n, *value);
      draw(n, false);
      break;
    }
    case FieldKind::Menu:
      if (d.entries.empty()) break;
      st(n).bar = start_entry(d.entries, variable_text(d), variable_width(d), st(n).chosen);
      choose(n);
      break;
    case FieldKind::Point:
      finish(n, 0, n);
      return true;
    case FieldKind::Hot:
    case FieldKind::PassThrough:
    case FieldKind::Pause:
      break;
  }
  finish(n, 0, next(n));
  return true;
}

std::optional<Value> Screen::Impl::value_of(int n, std::string_view text) {
  const FieldState& s = st(n);
  if (s.known && (text == s.known->text || text == editable(fd(n), s.known->text))) return s.known;
  return normalise(fd(n), text);
}

// The value stored into the variable and held as the field's text.
void Screen::Impl::hold(int n, const Value& value) {
  store(fd(n), value);
  st(n).text = value.text;
  st(n).known = value;
}

Leave Screen::Impl::edit_entry(int n) {
  FieldDef& d = fd(n);
  FieldState& s = st(n);
  // The cursor starts just after the text, where users of today expect it: typing
  // adds, Backspace takes the last character back.
  EditBuffer b{editable(d, s.text), 0, true, d.upper};
  b.pos = int(rtrim(b.text).size());
  int offset = 0;
  for (;;) {
    draw_entry(n, b, offset);
    const int key = wait_key();
    if (alerted(key)) {
      s.text = b.text;
      draw(n, false);
      return {Leave::Alerted, key};
    }
    if (key == key::Enter || key == key::Tab || key == key::Down) {
      const auto value = value_of(n, b.text);
      if (!value || (d.required && trim(b.text).empty())) {
        beep();
        continue;
      }
      hold(n, *value);
      draw(n, false);
      return {Leave::Forward, key};
    }
    if (backing_key(key)) {
      // Backing out keeps what fits; a text that does not fit gives way to the
      // variable's value, so Esc always lets the user out.
      if (const auto value = value_of(n, b.text)) {
        hold(n, *value);
      } else {
        s.text = text_of_variable(d);
      }
      draw(n, false);
      return {Leave::Back, key};
    }
    if (apply_edit_key(b, key) == EditOutcome::Refused) beep();
  }
}

Leave Screen::Impl::wait_pause(int n) {
  draw(n, false);
  const int key = wait_key();
  if (alerted(key)) return {Leave::Alerted, key};
  if (key == key::Esc || key == key::Up) return {Leave::Back, key};
  return {Leave::Forward, key};
}

Leave Screen::Impl::edit_menu(int n) {
  FieldDef& d = fd(n);
  FieldState& s = st(n);
  s.bar = start_entry(d.entries, variable_text(d), variable_width(d), s.chosen);
  // The bar shows where the user is; backed into from an entry field, the cursor
  // would still stand where that field left it.
  hide_cursor();
  for (;;) {
    draw(n, true);
    const int key = wait_key();
    if (alerted(key)) {
      draw(n, false);
      return {Leave::Alerted, key};
    }
    if (key == key::Esc) {
      draw(n, false);
      return {Leave::Back, key};
    }
    if (d.entries.empty()) continue;
    if (key == key::Enter || key == key::Tab) {
      choose(n);
      return {Leave::Forward, key};
    }
    bool letter = false;
    const int moved = move_bar(d.entries, s.bar, key, letter);
    if (moved < 0) continue;
    s.bar = moved;
    s.touched = true;
    if (letter && d.choose_at_once) {
      choose(n);
      return {Leave::Forward, key};
    }
  }
}

Leave Screen::Impl::wait_point() {
  const int key = wait_key();
  if (alerted(key)) return {Leave::Alerted, key};
  if (key == key::Esc) return {Leave::Back, key};
  return {Leave::Forward, key};
}

Leave Screen::Impl::work_in(int n) {
  switch (fd(n).kind) {
    case FieldKind::Entry:
      return edit_entry(n);
    case FieldKind::Pause:
      return wait_pause(n);
    case FieldKind::Menu:
      return edit_menu(n);
    case FieldKind::Point:
    case FieldKind::Hot:
    case FieldKind::PassThrough:
      break;
  }
  return wait_point();
}

void Screen::Impl::accept() {
  if (count() == 0) return;
  const Cursor program_cursor = grid().cursor;
  choice = 0;
  int n = valid(selected) ? selected : 1;
  int back_key = 0;  // the key that is backing the user up through the fields, 0 if none
  for (;;) {
    FieldDef& d = fd(n);
    if (completing && complete_automatically(n)) break;
    completing = false;
    if (d.kind == FieldKind::Hot || d.kind == FieldKind::PassThrough) {
      if (back_key != 0 && back_key != key::Esc && d.kind == FieldKind::Hot && n != 1) {
        --n;
        continue;
      }
      // Reached without a key in this ACCEPT, the field hands on the key this screen
      // last completed with (the Esc a menu or list stepped back with before the
      // program selected this field), unless KEYCODE has been set elsewhere since:
      // a screen just opened, or one that a called procedure or CLRKCD went over,
      // starts from 0.
      finish(n, back_key != 0 ? back_key : keycode_left_by(id), next(n));
      break;
    }
    if (d.kind == FieldKind::Point && d.empty && d.empty()) {
      finish(n, 0, n);
      break;
    }
    const Leave leave = work_in(n);
    if (leave.kind == Leave::Alerted) {
      finish_alerted(n, leave.key);
      break;
    }
    if (leave.kind == Leave::Forward) {
      finish(n, leave.key, d.kind == FieldKind::Point ? n : next(n));
      break;
    }
    if (n == 1) {  // nothing before the first field: it completes with the key
      finish(n, leave.key, n);
      break;
    }
    back_key = leave.key;
    --n;
  }
  grid().cursor = program_cursor;
}

Screen::Screen(ScreenDef def) : impl_(std::make_unique<Impl>(std::move(def))) {
  Impl& m = *impl_;
  m.window = std::make_unique<Window>(m.def.row, m.def.col, m.def.rows, m.def.cols, m.def.base, m.def.saving, m.def.cover);
  m.draw_items();
  m.states.resize(m.def.fields.size());
  display(0);
}

Screen::~Screen() = default;

Window& Screen::window() { return *impl_->window; }

void Screen::accept() { impl_->accept(); }
int Screen::field() const { return impl_->field; }
int Screen::selected() const { return impl_->selected; }
int Screen::choice() const { return impl_->choice; }

void Screen::select(int n) {
  Impl& m = *impl_;
  if (!m.valid(n)) return;
  // Sent back to the field just completed or before it, the user is to look
  // again: completing on would only repeat what failed.
  if (m.completing && m.completed_while_completing != 0 && n <= m.completed_while_completing) m.completing = false;
  m.selected = n;
}

void Screen::select_relative(int delta) { select((impl_->field != 0 ? impl_->field : impl_->selected) + delta); }

void Screen::select_complete() {
  impl_->completing = true;
  impl_->completed_while_completing = 0;
}

bool Screen::completing() const { return impl_->completing; }

// The three run over one field or, for 0, over all of them.
void Screen::display(int n) {
  for (int i = 1; i <= impl_->count(); ++i)
    if (n == 0 || n == i) impl_->display(i);
}
void Screen::update(int n) {
  for (int i = 1; i <= impl_->count(); ++i)
    if (n == 0 || n == i) impl_->update(i);
}
void Screen::erase(int n) {
  for (int i = 1; i <= impl_->count(); ++i)
    if (n == 0 || n == i) impl_->erase(i);
}

FieldDef& Screen::def(int n) { return impl_->fd(n); }
int Screen::row(int n) const { return impl_->window->top() + impl_->def.fields[size_t(n - 1)].row - 1; }
int Screen::col(int n) const { return impl_->window->left() + impl_->def.fields[size_t(n - 1)].col - 1; }

}  // namespace kel::screen
