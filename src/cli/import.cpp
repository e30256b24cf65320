#include "cli/import.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "cli/progress.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"

namespace kel::cli {
namespace {

using maintenance::FieldRule;
using records::IndexedFile;
using KeySet = std::unordered_set<std::string>;

// The key values of every record of a file, by one of its keys.
bool read_keys(IndexedFile& file, records::KeyId key, KeySet& keys) {
  file.set(key);
  for (;;) {
    file.next();
    if (records::errorcode() == records::kRecordNotAvailable) return true;
    if (records::errorcode() != records::kOk) return false;
    keys.insert(file.key_value(key));
  }
}

class Import {
 public:
  Import(const Table& table, std::string path) : table_(table), layout_(table.layout()), path_(std::move(path)) {}

  int run(bool dry_run);

 private:
  bool prepare();
  bool read_header(std::vector<std::string>& names);
  bool check_row(const std::vector<std::string>& fields, long line);
  std::string write_all();
  void refuse(long line, std::string_view field, const std::string& reason) {
    std::fprintf(stderr, "kelvanor: %s:%ld: %s%s%s\n", path_.c_str(), line, std::string(field).c_str(),
                 field.empty() ? "" : ": ", reason.c_str());
  }
  int fail(const std::string& why) {
    std::fprintf(stderr, "kelvanor: %s\n", why.c_str());
    return kFailed;
  }

  const Table& table_;
  const records::Layout& layout_;
  std::string path_;
  std::vector<int> column_field_;  // for each column, its field in the layout
  // For each unique key, the key values on file and those of the rows so far with
  // the line of each.
  struct UniqueKey {
    records::KeyId key;
    KeySet on_file;
    std::unordered_map<std::string, long> in_rows;
  };
  std::vector<UniqueKey> unique_keys_;
  // For each field that names a record of another file, the key values there.
  std::vector<std::optional<KeySet>> referenced_;
  std::string accepted_;  // the record images of the rows, one after the other
  long rows_ = 0, refused_ = 0;
};

bool Import::prepare() {
  IndexedFile& file = table_.file();
  for (size_t k = 0; k < layout_.keys.size(); ++k) {
    if (!layout_.keys[k].unique) continue;
    unique_keys_.push_back({records::KeyId(k), {}, {}});
    if (!read_keys(file, records::KeyId(k), unique_keys_.back().on_file)) return false;
  }
  const maintenance::RecordRules& rules = table_.rules();
  referenced_.resize(layout_.fields.size());
  for (size_t f = 0; f < rules.fields.size(); ++f) {
    if (const maintenance::Reference* ref = rules.fields[f].reference) {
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
      refuse(1, name, "no such field in " + std::string(table_.name));
      sound = false;
    } else if (seen[size_t(found)]) {
      refuse(1, name, "the column is there twice");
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
  const maintenance::RecordRules& rules = table_.rules();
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
  if (!sound) return false;
  for (size_t f = 0; f < layout_.fields.size(); ++f) {
    if (!referenced_[f]) continue;
    const records::FieldSpec& spec = layout_.fields[f];
    const std::string_view value(image + spec.offset, spec.length);
    if (!referenced_[f]->count(upper(value))) {
      refuse(line, spec.name,
             std::string(rules.fields[f].reference->what) + " \"" + std::string(rtrim(value)) + "\" is not on file");
      sound = false;
    }
  }
  for (UniqueKey& unique : unique_keys_) {
    const std::string value = file.key_value(unique.key);
    const std::string_view name = layout_.keys[size_t(unique.key)].name;
    if (unique.on_file.count(value)) {
      refuse(line, name, "a record with this key is on file already");
      sound = false;
    } else if (auto [at, added] = unique.in_rows.emplace(value, line); !added) {
      refuse(line, name, "the same key as line " + std::to_string(at->second));
      sound = false;
    }
    if (!sound) break;  // the keys of an installation hold one pair twice: one word is enough
  }
  if (sound) accepted_.append(image, layout_.record_length);
  return sound;
}

// Empty when every row was added, else why not (and nothing was).
std::string Import::write_all() {
  IndexedFile& file = table_.file();
  const size_t size = layout_.record_length;
  const int64_t rows = int64_t(accepted_.size() / size);
  Progress progress("import", rows);
  file.begin_batch();
  if (records::errorcode() != records::kOk) return records::error();
  for (int64_t r = 0; r < rows; ++r) {
    std::memcpy(table_.buffer, accepted_.data() + size_t(r) * size, size);
    file.add();
    if (records::errorcode() != records::kOk) {
      const std::string why = records::error();
      file.rollback_batch();
      return why;
    }
    progress.update(r + 1);
  }
  file.commit_batch();
  return records::error();
}

int Import::run(bool dry_run) {
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) return fail(path_ + ": " + std::strerror(errno));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(in, std::fclose);
  if (!prepare()) return fail(std::string(layout_.file_name) + ": " + records::error());

  CsvReader csv(in);
  std::vector<std::string> fields;
  long line = 0;
  if (!csv.next(fields, line)) {
    return fail(path_ + (csv.failure().empty() ? ": empty, not even a header row" : ": " + csv.failure()));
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
  if (!csv.failure().empty()) return fail(path_ + ": " + csv.failure() + "; nothing written");
  if (!header_sound || refused_ > 0) {
    std::fprintf(stderr, "kelvanor: %s: %ld of %ld rows refused; nothing written\n", path_.c_str(), refused_, rows_);
    return kProblems;
  }
  const std::string file_name(layout_.file_name);
  if (dry_run) {
    std::printf("%ld rows checked; all would be added to %s (dry run: nothing written)\n", rows_, file_name.c_str());
    return kDone;
  }
  if (std::string why = write_all(); !why.empty()) return fail(file_name + ": " + why + "; nothing written");
  std::printf("%ld rows added to %s\n", rows_, file_name.c_str());
  return kDone;
}

}  // namespace

int import_table(const Table& table, const std::string& path, bool dry_run) {
  Import import(table, path);
  return import.run(dry_run);
}

}  // namespace kel::cli
