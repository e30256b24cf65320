/*
 * Lists the change history as text lines or CSV, or prunes it when a prune date is given. A
 * listing checks its table and date first, reads the matching rows into memory, then filters them
 * by table, key and user. For each row kept, the field lists before and after the change are
 * rebuilt as record images and formatted field by field, and the fields whose texts differ are
 * printed.
 */
#include "cli/history.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "cli/tables.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/records/field_values.h"
#include "services/records/history.h"
#include "services/records/history_store.h"
#include "services/values.h"

namespace kel::cli {
namespace {

using records::HistoryRow;

constexpr int64_t kMicrosPerDay = 86'400'000'000;

// Midnight UTC of a YYYY-MM-DD date, in microseconds since 1970.
std::optional<int64_t> start_of(const std::string& date) {
  // Subtracting the day number of 1970-01-01 makes the result independent of where parse_date
  // starts counting: 1970-01-02 is one day on, 86,400,000,000 microseconds. A day number of 0 is
  // refused like text that does not parse.
  const std::optional<int32_t> day = parse_date(date), epoch = parse_date("1970-01-01");
  if (!day || !epoch || *day == 0) return std::nullopt;
  return int64_t(*day - *epoch) * kMicrosPerDay;
}

std::string time_text(int64_t micros) {
  // The division drops the fraction of a second: 1,500,000 microseconds prints as 1970-01-01
  // 00:00:01.
  const std::time_t seconds = std::time_t(micros / 1'000'000);
  std::tm utc{};
  char text[32];
  if (!gmtime_r(&seconds, &utc) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc)) return "?";
  return text;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The key itself, or one of its components, in any case.
bool key_matches(const std::string& key, const std::string& wanted) {
  // With the key "ABC/12", the wanted texts "abc", "12" and "abc/12" match, while "AB" does not,
  // since a component has to match in full.
  const std::string k = upper(key), w = upper(wanted);
  if (k == w) return true;
  size_t from = 0;
  for (size_t at; (at = k.find('/', from)) != std::string::npos; from = at + 1) {
    if (k.compare(from, at - from, w) == 0 && at - from == w.size()) return true;
  }
  // The loop stops at the last slash, so the component after it is compared here.
  return k.compare(from, std::string::npos, w) == 0;
}

// A changed field: its name and its text before and after, as export writes it.
struct Change {
  std::string field, before, after;
};

// The record of a field list as an image, so that its fields read as export gives
// them (dates, the licence); no record reads as a cleared one.
std::string image_of(const records::Layout& layout, const std::optional<std::string>& list) {
  // Starts blank, and a list shorter than the layout leaves its remaining fields as empty text or
  // 0, so every field of the image has a defined value.
  std::string image(layout.record_length, ' ');
  const std::vector<std::string> fields = records::history::split(list);
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const records::FieldSpec& f = layout.fields[i];
    const std::string text = i < fields.size() ? fields[i] : "";
    if (f.type == records::FieldType::String) {
      records::load_text(f, text.data(), text.size(), image.data());
    } else {
      write_int(image.data() + f.offset, f.length, parse_number(text).value_or(0));
    }
  }
  return image;
}

std::vector<Change> changes(const Table& table, const HistoryRow& row) {
  const records::Layout& layout = table.layout();
  const std::string before = image_of(layout, row.before), after = image_of(layout, row.after);
  std::vector<Change> out;
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    Change c{std::string(layout.fields[i].name), {}, {}};
    // Both sides go through the same formatter, and the comparison is made on its text before
    // printable() is applied. Two stored values that format alike are therefore not told as a
    // change.
    append_field_text(layout.fields[i], table.rules().fields[i], before.data(), c.before);
    append_field_text(layout.fields[i], table.rules().fields[i], after.data(), c.after);
    if (c.before != c.after) out.push_back({c.field, printable(c.before), printable(c.after)});
  }
  return out;
}

// Finds the table by its layout's prefix. The pointer leads into tables(), so callers can compare
// tables by address; null means that no table has this prefix.
const Table* table_of(const HistoryRow& row) {
  for (const Table& t : tables()) {
    if (t.layout().prefix == row.file) return &t;
  }
  return nullptr;
}

void write_line(const Table& table, const HistoryRow& row) {
  std::string line = time_text(row.at) + "  " + printable(row.os_user);
  if (!row.db_user.empty()) line += " (" + printable(row.db_user) + ")";
  line += "  " + printable(row.command) + "  " + std::string(table.name) + " " + printable(row.key) + "  " +
          printable(row.kind) + "  change " + std::to_string(row.change);
  // Introduces the first change with ": " and later ones with "; ", as in "change 7: A: 1 -> 2; B:
  // x -> y". A row without changed fields ends after its change number.
  const char* separator = ": ";
  for (const Change& c : changes(table, row)) {
    line += separator + c.field + ": " + c.before + " -> " + c.after;
    separator = "; ";
  }
  std::puts(line.c_str());
}

void write_csv_header() {
  std::string line;
  bool first = true;
  // These twelve names must stay in the order in which write_csv appends its values, the time
  // first and then the eleven of its inner list.
  for (const char* name : {"time", "change", "user", "server_user", "command", "table", "record", "key", "kind",
                           "field", "before", "after"}) {
    append_csv_field(name, first, line);
    first = false;
  }
  std::fputs((line + "\r\n").c_str(), stdout);
}

// One row per changed field (one with no field when nothing changed).
void write_csv(const Table& table, const HistoryRow& row) {
  std::vector<Change> all = changes(table, row);
  // The empty change keeps such a row in the output, with its last three columns blank.
  if (all.empty()) all.push_back({});
  for (const Change& c : all) {
    std::string line;
    append_csv_field(time_text(row.at), true, line);
    for (const std::string& field :
         {std::to_string(row.change), printable(row.os_user), printable(row.db_user), printable(row.command),
          std::string(table.name), std::to_string(row.number), printable(row.key), printable(row.kind), c.field,
          c.before, c.after}) {
      append_csv_field(field, false, line);
    }
    std::fputs((line + "\r\n").c_str(), stdout);
  }
}

// Null selects every table. The test compares addresses, so `only` has to point into tables()
// itself; a pointer to a copy would select nothing.
std::vector<const records::Layout*> layouts_of(const Table* only) {
  std::vector<const records::Layout*> out;
  for (const Table& t : tables()) {
    if (!only || only == &t) out.push_back(&t.layout());
  }
  return out;
}

// The limit is midnight UTC at the start of the date, so the date's own entries are not before it.
// The layouts of all tables are passed, whatever table the request names.
int prune(const std::string& date) {
  const std::optional<int64_t> before = start_of(date);
  if (!before) return fail("--prune-before: " + date + " is no date YYYY-MM-DD", kUsage);
  int64_t removed = 0;
  if (records::prune_history(layouts_of(nullptr), *before, removed) != records::kOk) {
    return fail("history: cannot prune: " + records::error_in_words());
  }
  std::printf("Removed %lld history %s made before %s.\n", static_cast<long long>(removed),
              removed == 1 ? "entry" : "entries", date.c_str());
  return kDone;
}

}  // namespace

int show_history(const HistoryRequest& request) {
  // Pruning returns here, before the table, key, user and since filters are looked at.
  if (!request.prune_before.empty()) return prune(request.prune_before);
  const Table* only = nullptr;
  if (!request.table.empty() && !(only = find_table(request.table))) {
    return fail("no table named " + request.table + " (the tables: " + table_names() + ")", kUsage);
  }
  // Without a date the listing starts at 0, the beginning of 1970. A bad date empties the optional
  // and returns, so it holds a value when it is dereferenced below.
  std::optional<int64_t> since = 0;
  if (!request.since.empty() && !(since = start_of(request.since))) {
    return fail("--since: " + request.since + " is no date YYYY-MM-DD", kUsage);
  }
  // All rows are read before anything is printed, so a failed read leaves standard output without
  // even a CSV header.
  std::vector<HistoryRow> rows;
  if (records::read_history(layouts_of(only), *since, rows) != records::kOk) {
    return fail("history: cannot be read: " + records::error_in_words());
  }
  if (request.csv) write_csv_header();
  for (const HistoryRow& row : rows) {
    const Table* table = table_of(row);
    // A row whose file belongs to no table is skipped, as its fields could not be laid out.
    if (!table || (only && table != only)) continue;
    if (!request.key.empty() && !key_matches(row.key, request.key)) continue;
    // Either user name is enough to keep the row, but it must match exactly, case included, unlike
    // the key.
    if (!request.user.empty() && row.os_user != request.user && row.db_user != request.user) continue;
    request.csv ? write_csv(*table, row) : write_line(*table, row);
  }
  return kDone;
}

}  // namespace kel::cli
