/*
 * Builds the entries of the change history and the values they hold. entry() ties the parts
 * together: it takes the open scope's change number or a fresh one, stamps the time, and flattens
 * the images before and after into field lists, which split() takes apart again. The command name,
 * scope depth and scope number are process-wide state.
 */
#include "services/records/history.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "services/records/field_values.h"

namespace kel::records::history {
namespace {

std::string& command_name() {
  static std::string name = "kelvanor";
  return name;
}

int scope_depth = 0;
int64_t scope_change = 0;

// Change numbers are drawn at random, so that copies of the program writing to one
// server (or to files in one directory) never hand out the same number; a forked
// process draws from a sequence of its own.
int64_t new_change_number() {
  static std::mt19937_64 numbers;
  static pid_t drawn_by = 0;
  // A forked child inherits the generator's state and would repeat its parent's numbers, so a
  // changed process id forces a new seed. The first call seeds the same way, as drawn_by starts at
  // 0.
  if (drawn_by != ::getpid()) {
    drawn_by = ::getpid();
    numbers.seed(std::random_device{}() ^ uint64_t(drawn_by));
  }
  // The shift leaves 62 bits and the 1 rules out zero, so numbers run from 1 to 2^62 and fit
  // int64_t.
  return int64_t(numbers() >> 2) + 1;
}

void append_field(const FieldSpec& f, const char* image, std::string& out) {
  if (f.type == FieldType::String) return stored_text(f, image, out);
  out += std::to_string(read_int(image + f.offset, f.length));
}

}  // namespace

void set_command(std::string name) { command_name() = std::move(name); }
const std::string& command() { return command_name(); }

const std::string& os_user() {
  static const std::string user = [] {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return std::string(pw->pw_name);
    return "uid " + std::to_string(::geteuid());
  }();
  return user;
}

ChangeScope::ChangeScope() {
  // An inner scope finds the depth above 0 and keeps the outer number.
  if (scope_depth++ == 0) scope_change = new_change_number();
}

ChangeScope::~ChangeScope() { --scope_depth; }

int64_t change_number() { return scope_depth > 0 ? scope_change : new_change_number(); }

int64_t now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Add: return "ADD";
    case Kind::Put: return "PUT";
    case Kind::Delete: return "DELETE";
  }
  return "?";
}

std::string field_list(const Layout& layout, const char* image) {
  std::string out;
  for (const FieldSpec& f : layout.fields) {
    if (&f != &layout.fields.front()) out += kSeparator;
    append_field(f, image, out);
  }
  return out;
}

std::string key_text(const Layout& layout, const char* image) {
  std::string out;
  const std::vector<int>& components = layout.keys.front().components;
  for (size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += '/';
    append_field(layout.fields[size_t(components[i])], image, out);
  }
  return out;
}

std::vector<std::string> split(const std::optional<std::string>& list) {
  std::vector<std::string> fields;
  if (!list) return fields;
  size_t from = 0;
  for (size_t at; (at = list->find(kSeparator, from)) != std::string::npos; from = at + 1) {
    fields.push_back(list->substr(from, at - from));
  }
  // What follows the last separator is a field too, so two separators give three fields. An empty
  // string gives one empty field, where no list gives none.
  fields.push_back(list->substr(from));
  return fields;
}

Entry entry(const Layout& layout, Kind kind, int64_t number, const char* before, const char* after) {
  Entry e;
  e.change = change_number();
  e.at = now();
  e.number = number;
  // A PUT that changes the key is filed under the new value. At least one of the two images must
  // be given.
  e.key = key_text(layout, after ? after : before);
  e.kind = kind;
  if (before) e.before = field_list(layout, before);
  if (after) e.after = field_list(layout, after);
  return e;
}

}  // namespace kel::records::history
