#include "cli/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/pause_point.h"
#include "cli/progress.h"
#include "data/file_walk.h"
#include "services/fixed_string.h"
#include "services/records/text_codec.h"
#include "services/records/error_state.h"
#include "services/records/history.h"

namespace kel::cli {
namespace {

using records::IndexedFile;

// Record text (CP437) as the terminal shows it.
std::string printable_record_text(std::string_view cp437) {
  std::string out;
  records::text_codec::append_utf8(cp437, out);
  return out;
}

// A set of key values that is looked up without making a string of each value.
struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};
using KeySet = std::unordered_set<std::string, ViewHash, std::equal_to<>>;

// The key values of every record of a file, by one of its keys.
bool read_keys(IndexedFile& file, records::KeyId key, KeySet& keys) {
  keys.reserve(size_t(file.records()));
  return data::walk(file, key, [&] {
    keys.insert(file.key_value(key));
    return true;
  });
}

// The unique keys of a layout that a duplicate can break; a key made of the same
// fields as one before it (an installation's two keys) breaks with it.
std::vector<records::KeyId> distinct_unique_keys(const records::Layout& layout) {
  std::vector<records::KeyId> keys;
  std::vector<std::vector<int>> seen;
  for (size_t k = 0; k < layout.keys.size(); ++k) {
    if (!layout.keys[k].unique) continue;
    std::vector<int> fields = layout.keys[k].components;
    std::sort(fields.begin(), fields.end());
    if (std::find(seen.begin(), seen.end(), fields) != seen.end()) continue;
    seen.push_back(fields);
    keys.push_back(records::KeyId(k));
  }
  return keys;
}

// The CSV columns a key is made of, as the user wrote them: "NICKNAME",
// "SOFTWARE and SYSTEMID".
std::string key_columns(const records::Layout& layout, records::KeyId key) {
  std::string names;
  const std::vector<int>& fields = layout.keys[size_t(key)].components;
  for (size_t i = 0; i < fields.size(); ++i)
    names += (i == 0 ? "" : i + 1 == fields.size() ? " and " : ", ") + std::string(layout.fields[size_t(fields[i])].name);
  return names;
}

// "CATEGORY, DESCRIPTION": the columns a table has.
std::string column_names(const records::Layout& layout) {
  std::string names;
  for (const records::FieldSpec& f : layout.fields) names += (names.empty() ? "" : ", ") + std::string(f.name);
  return names;
}

class Import {
 public:
  Import(const Table& table, std::string path, ImportMode mode)
      : table_(table), layout_(table.layout()), path_(std::move(path)), mode_(mode) {
    name_ = path_ == kStandardStream ? "standard input" : path_;
  }

  int run();

 private:
  bool prepare();
  bool read_references();
  bool read_header(std::vector<std::string>& names);
  bool check_row(const std::vector<std::string>& fields, long line);
  bool check_references(const char* image, long line);
  void check_duplicates();
  std::vector<IndexedFile*> files_written_and_referenced() const;
  int write_checked(const std::string& file_name);
  std::string replace_rows(std::string& additions);
  std::string add_rows(const std::string& images);
  std::string told_written(const std::string& file_name) const;
  void refuse(long line, std::string_view field, std::string reason) {
    refusals_.push_back({line, std::string(field), std::move(reason)});
  }
  void tell_refusals();
  // A file that is no valid CSV: refused as a whole, as a row that cannot be read.
  int unreadable(const CsvReader& csv) {
    std::fprintf(stderr, "kelvanor: %s:%ld: %s; nothing written\n", path_.c_str(), csv.failure_line(),
                 csv.failure().c_str());
    return csv.read_failed() ? kFailed : kProblems;
  }

  const Table& table_;
  const records::Layout& layout_;
  std::string path_, name_;  // the file to read ("-" standard input), and how it is told
  ImportMode mode_;
  std::vector<int> column_field_;  // for each column, its field in the layout
  struct UniqueKey {
    records::KeyId key;
    KeySet on_file;
  };
  std::vector<UniqueKey> unique_keys_;
  // For each field that names a record of another file, the key values there.
  std::vector<std::optional<KeySet>> referenced_;
  std::string accepted_;      // the record images of the rows that keep the rules, one after the other
  std::vector<long> lines_;   // the line of each
  struct Refusal {
    long line;
    std::string field, reason;
  };
  std::vector<Refusal> refusals_;
  long rows_ = 0, refused_ = 0;
  // With --update: the rows whose key is on file when checked; then, as written,
  // the records added, replaced and found as the row has them already.
  long on_file_ = 0, added_ = 0, changed_ = 0, unchanged_ = 0;
};

bool Import::prepare() {
  IndexedFile& file = table_.file();
  for (records::KeyId key : distinct_unique_keys(layout_)) {
    unique_keys_.push_back({key, {}});
    if (!read_keys(file, key, unique_keys_.back().on_file)) return false;
  }
  return read_references();
}

bool Import::read_references() {
  const domain::RecordRules& rules = table_.rules();
  referenced_.assign(layout_.fields.size(), std::nullopt);
  for (size_t f = 0; f < rules.fields.size(); ++f) {
    if (const domain::Reference* ref = rules.fields[f].reference) {
      referenced_[f].emplace();
      if (!read_keys(ref->file(), ref->key, *referenced_[f])) return false;
    }
  }
  return true;
}

bool Import::read_header(std::vector<std::string>& names) {
  bool sound = true;
  std::vector<bool> seen(layout_.fields.size(), false);
  for (const std::string& name : names) {
    int found = -1;
    for (size_t f = 0; f < layout_.fields.size(); ++f)
      if (upper(layout_.fields[f].name) == upper(trim(name))) found = int(f);
    if (found < 0) {
      refuse(1, printable(name),
             "no such column in " + std::string(table_.name) + " (its columns: " + column_names(layout_) + ")");
      sound = false;
    } else if (seen[size_t(found)]) {
      refuse(1, printable(name), "the column is there twice");
      sound = false;
    } else {
      seen[size_t(found)] = true;
    }
    column_field_.push_back(found);
  }
  return sound;
}

bool Import::check_row(const std::vector<std::string>& fields, long line) {
  if (fields.size() != column_field_.size()) {
    refuse(line, "", "has " + std::to_string(fields.size()) + " fields where the header has " +
                         std::to_string(column_field_.size()));
    return false;
  }
  IndexedFile& file = table_.file();
  file.clear();
  char* image = static_cast<char*>(table_.buffer);
  const domain::RecordRules& rules = table_.rules();
  bool sound = true;
  for (size_t c = 0; c < fields.size(); ++c) {
    const size_t f = size_t(column_field_[c]);
    if (auto fault = store_field_text(layout_.fields[f], rules.fields[f], fields[c], image)) {
      refuse(line, layout_.fields[f].name, *fault);
      sound = false;
    }
  }
  // Fields the header leaves out stay blank, and must keep their rules too.
  for (size_t f = 0; f < layout_.fields.size(); ++f) {
    const records::FieldSpec& spec = layout_.fields[f];
    if (std::find(column_field_.begin(), column_field_.end(), int(f)) != column_field_.end()) continue;
    if (auto fault = store_field_text(spec, rules.fields[f], "", image)) {
      refuse(line, spec.name, *fault + " (the file has no such column)");
      sound = false;
    }
  }
  if (!sound || !check_references(image, line)) return false;
  for (const UniqueKey& unique : unique_keys_) {
    if (unique.on_file.empty() || !unique.on_file.count(file.key_value(unique.key))) continue;
    // The one unique key of each table is the record's identity: with --update the
    // row replaces the record that has it.
    if (mode_.update) {
      ++on_file_;
      continue;
    }
    refuse(line, key_columns(layout_, unique.key), "a record with this key is on file already (--update replaces it)");
    return false;
  }
  accepted_.append(image, layout_.record_length);
  lines_.push_back(line);
  return true;
}

// Each code of the record `image` that must name a record of another file names one.
bool Import::check_references(const char* image, long line) {
  const domain::RecordRules& rules = table_.rules();
  bool sound = true;
  for (size_t f = 0; f < layout_.fields.size(); ++f) {
    if (!referenced_[f]) continue;
    const records::FieldSpec& spec = layout_.fields[f];
    const std::string_view value(image + spec.offset, spec.length);
    // A code left blank (no category chosen in the form) names nothing.
    if (rtrim(value).empty()) continue;
    char key[64];
    const size_t n = std::min(value.size(), sizeof key);
    for (size_t i = 0; i < n; ++i) key[i] = value[i] >= 'a' && value[i] <= 'z' ? char(value[i] - 'a' + 'A') : value[i];
    if (!referenced_[f]->count(std::string_view(key, n))) {
      refuse(line, spec.name,
             std::string(rules.fields[f].reference->what) + " \"" + printable_record_text(rtrim(value)) + "\" is not on file");
      sound = false;
    }
  }
  return sound;
}

// Two rows with one key value: found by sorting the values, so that a million rows
// cost a sort rather than a million insertions into a table.
void Import::check_duplicates() {
  const size_t size = layout_.record_length;
  const size_t rows = lines_.size();
  std::vector<bool> refused(rows, false);
  IndexedFile& file = table_.file();
  for (const UniqueKey& unique : unique_keys_) {
    std::string values;
    size_t length = 0;
    for (size_t r = 0; r < rows; ++r) {
      std::memcpy(table_.buffer, accepted_.data() + r * size, size);
      const std::string v = file.key_value(unique.key);
      length = v.size();
      values += v;
    }
    std::vector<uint32_t> order(rows);
    std::iota(order.begin(), order.end(), 0u);
    auto value = [&](uint32_t r) { return std::string_view(values.data() + r * length, length); };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return value(a) < value(b); });
    for (size_t i = 1, first = 0; i < rows; ++i) {
      if (value(order[i]) != value(order[first])) {
        first = i;
        continue;
      }
      refuse(lines_[order[i]], key_columns(layout_, unique.key),
             "the same key as line " + std::to_string(lines_[order[first]]));
      if (!refused[order[i]]) ++refused_;
      refused[order[i]] = true;
    }
  }
}

void Import::tell_refusals() {
  std::stable_sort(refusals_.begin(), refusals_.end(),
                   [](const Refusal& a, const Refusal& b) { return a.line < b.line; });
  for (const Refusal& r : refusals_) {
    std::fprintf(stderr, "kelvanor: %s:%ld: %s%s%s\n", name_.c_str(), r.line, r.field.c_str(),
                 r.field.empty() ? "" : ": ", r.reason.c_str());
  }
  refusals_.clear();
}

// The file written first, then each file its rows refer to, in the order of the
// layout's fields: the order in which the upkeep of the forms holds the
// installations and then a package or system/user, so that the two never wait for
// each other.
std::vector<IndexedFile*> Import::files_written_and_referenced() const {
  std::vector<IndexedFile*> files{&table_.file()};
  for (const domain::FieldRule& rule : table_.rules().fields) {
    if (!rule.reference) continue;
    IndexedFile* file = &rule.reference->file();
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
  }
  return files;
}

// The checked rows go in while the file and every file they refer to are held
// against other writers, after their references were read again there: a package
// deleted since the check (in the screens, by another user) refuses the rows that
// name it, and a delete that comes later waits until the rows are in.
int Import::write_checked(const std::string& file_name) {
  const records::history::ChangeScope one_change;  // every row written is one change in the history
  const std::vector<IndexedFile*> held = files_written_and_referenced();
  size_t begun = 0;
  for (; begun < held.size(); ++begun) {
    held[begun]->begin_writes();
    if (records::errorcode() != records::kOk) break;
  }
  std::string why = begun < held.size() ? std::string(held[begun]->layout().file_name) + ": " + records::error() : "";
  long refused = 0;
  if (why.empty() && !read_references()) why = "cannot read the files it refers to: " + records::error();
  if (why.empty()) {
    for (size_t r = 0; r < lines_.size(); ++r)
      if (!check_references(accepted_.data() + r * layout_.record_length, lines_[r])) ++refused;
  }
  if (why.empty() && refused == 0) {
    pause_point("import-held");
    if (!mode_.update) {
      why = add_rows(accepted_);
    } else {
      std::string additions;
      why = replace_rows(additions);
      if (why.empty()) why = add_rows(additions);
    }
  }
  // The rows commit first, while the files they refer to are still held.
  for (size_t i = 0; i < begun; ++i) {
    held[i]->end_writes(why.empty() && refused == 0);
    if (why.empty() && records::errorcode() != records::kOk) {
      why = std::string(held[i]->layout().file_name) + ": " + records::error();
    }
  }
  if (refused > 0) {
    tell_refusals();
    std::fprintf(stderr, "kelvanor: %s: %ld of %ld rows refused (the files changed since they were checked); "
                 "nothing written\n", name_.c_str(),
                 refused, rows_);
    return kProblems;
  }
  if (!why.empty()) return fail(why + "; nothing written");
  std::printf("%s\n", told_written(file_name).c_str());
  return kDone;
}

std::string Import::told_written(const std::string& file_name) const {
  if (!mode_.update) return std::to_string(rows_) + " rows added to " + file_name;
  return std::to_string(rows_) + " rows: " + std::to_string(added_) + " added to " + file_name + ", " +
         std::to_string(changed_) + " changed, " + std::to_string(unchanged_) + " unchanged";
}

// With --update, inside the transaction: each row whose key is on file replaces
// that record (left alone when it is the same already); the others are put in
// `additions`, to be added. Empty when every record was written, else why not.
std::string Import::replace_rows(std::string& additions) {
  const size_t size = layout_.record_length;
  IndexedFile& file = table_.file();
  char* buffer = static_cast<char*>(table_.buffer);
  const records::KeyId key = table_.rules().key;
  for (size_t r = 0; r < lines_.size(); ++r) {
    const char* row = accepted_.data() + r * size;
    std::memcpy(buffer, row, size);
    file.get(key);
    if (records::errorcode() == records::kRecordNotFound) {
      additions.append(row, size);
      continue;
    }
    if (records::errorcode() != records::kOk) return std::string(layout_.file_name) + ": " + records::error();
    if (std::memcmp(buffer, row, size) == 0) {
      ++unchanged_;
      continue;
    }
    std::memcpy(buffer, row, size);
    file.put();
    if (records::errorcode() != records::kOk) return std::string(layout_.file_name) + ": " + records::error();
    ++changed_;
  }
  return {};
}

// Empty when every record image of `images` was added, else why not (and none was).
std::string Import::add_rows(const std::string& images) {
  const size_t size = layout_.record_length;
  const int64_t rows = int64_t(images.size() / size);
  Progress progress("import", rows);
  int64_t done = 0;
  table_.file().add_all([&](char* image) {
    if (done == rows) return false;
    std::memcpy(image, images.data() + size_t(done) * size, size);
    progress.update(++done);
    return true;
  });
  added_ = rows;
  const std::string why = records::error();
  return why.empty() ? why : std::string(layout_.file_name) + ": " + why;
}

int Import::run() {
  const bool from_standard_input = path_ == kStandardStream;
  std::FILE* in = from_standard_input ? stdin : std::fopen(path_.c_str(), "rb");
  if (!in) return fail(name_ + ": " + std::strerror(errno));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(from_standard_input ? nullptr : in, std::fclose);
  if (!prepare()) return fail(std::string(layout_.file_name) + ": " + records::error());

  CsvReader csv(in);
  std::vector<std::string> fields;
  long line = 0;
  if (!csv.next(fields, line)) {
    if (csv.failure().empty()) return fail(name_ + ": empty, not even a header row");
    return unreadable(csv);
  }
  const bool header_sound = read_header(fields);
  struct stat st {};
  fstat(fileno(in), &st);
  {
    Progress progress("check", st.st_size);
    while (header_sound && csv.next(fields, line)) {
      ++rows_;
      if (!check_row(fields, line)) ++refused_;
      progress.update(int64_t(csv.bytes_read()));
    }
  }
  if (!csv.failure().empty()) {
    tell_refusals();
    return unreadable(csv);
  }
  check_duplicates();
  tell_refusals();
  if (!header_sound) {
    std::fprintf(stderr, "kelvanor: %s: nothing written (the header row must name columns of %s)\n",
                 name_.c_str(), std::string(table_.name).c_str());
    return kProblems;
  }
  if (refused_ > 0) {
    std::fprintf(stderr, "kelvanor: %s: %ld of %ld rows refused; nothing written\n", name_.c_str(), refused_, rows_);
    return kProblems;
  }
  const std::string file_name(layout_.file_name);
  if (mode_.dry_run && mode_.update) {
    std::printf("%ld rows checked; %ld would be added to %s, %ld would replace records on file (dry run: nothing "
                "written)\n", rows_, rows_ - on_file_, file_name.c_str(), on_file_);
    return kDone;
  }
  if (mode_.dry_run) {
    std::printf("%ld rows checked; all would be added to %s (dry run: nothing written)\n", rows_, file_name.c_str());
    return kDone;
  }
  pause_point("import-checked");
  return write_checked(file_name);
}

}  // namespace

int import_table(const Table& table, const std::string& path, ImportMode mode) {
  Import import(table, path, mode);
  return import.run();
}

}  // namespace kel::cli
