#include "reports/related_records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/records.h"
#include "domain/licences.h"
#include "reports/answer_memo.h"
#include "services/records/error_state.h"
#include "services/records/record_image.h"

namespace kel::reports {
namespace {

// Room for the answers of one file and key: memory stays bounded however large the
// file, and is taken only as answers are written. A report over 10^7 installations
// looks up 10^6 packages of 105 bytes; with room for fewer, most lookups missed and
// went to the file, and the report took 50 times as long as one over 10^6.
constexpr size_t kMemoBudget = size_t(256) << 20;
// Reading a file through in record order costs about as much per record as this
// many lookups by key cost each: once a report has missed that share of a file's
// records, the rest of them are read ahead in one pass.
constexpr int64_t kReadAheadRatio = 32;

// Where a field a lookup keeps lies in the record.
struct Span {
  size_t offset, length;
};

struct Memo {
  records::IndexedFile* file;
  records::KeyId key;
  std::vector<Span> kept;  // what of each answer is remembered, one after the other
  std::vector<int> fields;  // the fields of the layout that hold them
  std::string cleared;     // the cleared record under the fields not kept; empty when all are
  int64_t records;
  AnswerMemo answers;
  int64_t misses = 0;
  bool read_ahead = false;
  std::string packed = std::string(answers.record_length(), ' ');

  // The answer to remember for the record image in the buffer: the image itself
  // when the whole record is kept, else its kept fields.
  const char* answer_of(const char* image) {
    if (cleared.empty()) return image;
    char* to = packed.data();
    for (const Span& f : kept) {
      std::memcpy(to, image + f.offset, f.length);
      to += f.length;
    }
    return packed.data();
  }
  // A remembered answer into the buffer: its fields, every other one cleared.
  void give(const char* answer, char* image) const {
    if (cleared.empty()) return void(std::memcpy(image, answer, answers.record_length()));
    std::memcpy(image, cleared.data(), cleared.size());
    for (const Span& f : kept) {
      std::memcpy(image + f.offset, answer, f.length);
      answer += f.length;
    }
  }
};

std::vector<Memo> g_memos;
const records::IndexedFile* g_walked = nullptr;
// The records of the walk when every one of them makes its lookups, else 0. A
// file no longer than that is looked up about as many times as it holds records
// (or once per group, for most of them), so reading it through costs no more than
// the walk itself, and saves the lookups the share above would make first: a
// report over 10^5 installations read 312 of its 10^4 packages by key (at once:
// 0.93x), and 62 of its 2,000 systems, 15-50 us each, where reading the fields
// kept of all 2,000 takes a millisecond.
int64_t g_walk_length = 0;

// Whether the answers still missing are read ahead now, on a lookup `m` had none for.
bool read_ahead_now(Memo& m) {
  if (g_walk_length >= m.records) return true;
  return ++m.misses * kReadAheadRatio > m.records;
}

// The fields `kept` names, as views of the record `buffer` of `size` bytes; the
// whole record when it names none.
std::vector<Span> spans_of(KeptFields kept, const char* buffer, size_t size) {
  if (kept.size() == 0) return {{0, size}};
  std::vector<Span> spans;
  for (std::string_view field : kept) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(field.data()) - reinterpret_cast<uintptr_t>(buffer);
    // A field of another record is a mistake in a report's table, not on file.
    if (at > size || field.size() > size - at) throw std::logic_error("a kept field lies outside the record");
    spans.push_back({size_t(at), field.size()});
  }
  return spans;
}

// The fields of `layout` that hold `spans`.
std::vector<int> fields_under(const records::Layout& layout, const std::vector<Span>& spans) {
  std::vector<int> fields;
  for (size_t f = 0; f < layout.fields.size(); ++f) {
    const records::FieldSpec& field = layout.fields[f];
    for (const Span& s : spans) {
      if (s.offset < field.offset + field.length && field.offset < s.offset + s.length) {
        fields.push_back(int(f));
        break;
      }
    }
  }
  return fields;
}

bool keeps(const Memo& m, KeptFields kept, const char* buffer) {
  if (kept.size() == 0) return m.cleared.empty();
  if (m.cleared.empty() || kept.size() != m.kept.size()) return false;
  auto span = m.kept.begin();
  for (std::string_view field : kept) {
    if (field.data() != buffer + span->offset || field.size() != span->length) return false;
    ++span;
  }
  return true;
}

Memo& memo_for(records::IndexedFile& file, records::KeyId key, size_t key_length, KeptFields kept,
               const char* buffer) {
  for (Memo& m : g_memos)
    if (m.file == &file && m.key == key && keeps(m, kept, buffer)) return m;
  const size_t size = file.layout().record_length;
  std::vector<Span> spans = spans_of(kept, buffer, size);
  size_t answer_length = 0;
  for (const Span& f : spans) answer_length += f.length;
  std::string cleared;
  if (kept.size() != 0) {
    cleared.assign(size, ' ');
    records::clear_record(file.layout(), cleared.data(), 0);
  }
  std::vector<int> fields = fields_under(file.layout(), spans);
  const int64_t records = std::max<int64_t>(file.records(), 0);
  return g_memos.emplace_back(Memo{&file, key, std::move(spans), std::move(fields), std::move(cleared), records,
                                   AnswerMemo(key_length, answer_length, size_t(records), kMemoBudget)});
}

// Every record of the file into the memo, when they all fit, reading only the fields
// it keeps; the buffer is left as it was, with the key value looked up. The walk of
// the file the report itself reads is never disturbed. A read that fails leaves the
// answers it did not give to lookups on the file, which tell the error.
void read_ahead(Memo& m) {
  m.read_ahead = true;
  if (m.file == g_walked || m.answers.capacity() < size_t(m.records)) return;
  m.file->read_fields(m.key, m.fields, [&m](std::string_view value, const char* image) {
    m.answers.remember(value, true, m.answer_of(image));
  });
}

}  // namespace

void look_up(records::IndexedFile& file, records::KeyId key, void* buffer, KeptFields kept) {
  char* image = static_cast<char*>(buffer);
  const std::string value = file.key_value(key);
  Memo& memo = memo_for(file, key, value.size(), kept, image);
  bool found = false;
  const char* answer = memo.answers.find(value, found);
  if (!answer && !memo.read_ahead && read_ahead_now(memo)) {
    read_ahead(memo);
    answer = memo.answers.find(value, found);
  }
  if (answer) {
    memo.give(answer, image);
    return found ? records::clear_error() : records::set_error(records::kRecordNotFound);
  }
  file.get(key);
  const int code = records::errorcode();
  if (code != 0) file.clear();
  // Only "found" and "not on file" are answers; any other error is left to the next
  // read. The buffer holds what a remembered answer would give.
  if (code == 0 || code == records::kRecordNotFound) {
    answer = memo.answer_of(image);
    memo.answers.remember(value, code == 0, answer);
    if (answer != image) memo.give(answer, image);
  }
  records::set_error(code);
}

// The remembered answer of a lookup in `file` by `key` to come, brought into the
// cache; `record` holds the value looked up, in a record of the file.
void prefetch(const records::IndexedFile& file, records::KeyId key, const void* record) {
  for (const Memo& m : g_memos) {
    if (m.file != &file || m.key != key) continue;
    m.answers.prefetch(records::key_value(file.layout(), file.layout().keys[size_t(key)],
                                          static_cast<const char*>(record)));
  }
}

void forget_lookups(const records::IndexedFile& walked, int64_t every_record_looks_up) {
  g_memos.clear();
  g_walked = &walked;
  g_walk_length = every_record_looks_up;
}

namespace {

// A related file as the reports look its records up: by a key on one field, into
// the file's record buffer.
template <class Record, size_t N>
struct Relation {
  records::IndexedFile& (*file)();
  records::KeyId key;
  Record& buffer;
  Str<N> Record::*code;

  void look_up(std::string_view value, KeptFields kept) const {
    buffer.*code = value;
    reports::look_up(file(), key, &buffer, kept);
  }
  // The key value comes from a record, and the buffer holds the one the report
  // prints now: the code to come goes into a record of its own.
  void prefetch(std::string_view value) const {
    static Record coming{};
    coming.*code = value;
    reports::prefetch(file(), key, &coming);
  }
};

const Relation<data::CatRecord, 2> kCategories{data::cat_file, data::CAT_KEY::BY_CATEGORY, data::CAT,
                                               &data::CatRecord::CATEGORY};
const Relation<data::PubRecord, 8> kPublishers{data::pub_file, data::PUB_KEY::BY_NICKNAME, data::PUB,
                                               &data::PubRecord::NICKNAME};
const Relation<data::RegRecord, 8> kPackages{data::reg_file, data::REG_KEY::BY_NICKNAME, data::REG,
                                             &data::RegRecord::NICKNAME};
const Relation<data::UseRecord, 8> kSystems{data::use_file, data::USE_KEY::BY_SYSTEMID, data::USE,
                                            &data::UseRecord::SYSTEMID};

}  // namespace

void look_up_category(std::string_view code, KeptFields kept) { kCategories.look_up(code, kept); }
void look_up_publisher(std::string_view nickname, KeptFields kept) { kPublishers.look_up(nickname, kept); }
void look_up_package(std::string_view nickname, KeptFields kept) { kPackages.look_up(nickname, kept); }
void look_up_system(std::string_view system_id, KeptFields kept) { kSystems.look_up(system_id, kept); }

void prefetch_publisher(std::string_view nickname) { kPublishers.prefetch(nickname); }
void prefetch_package(std::string_view nickname) { kPackages.prefetch(nickname); }
void prefetch_system(std::string_view system_id) { kSystems.prefetch(system_id); }

Slot package_licence(int line, int col) {
  return computed(line, col, 5,
                  [](const RunState&) { return std::string(domain::licence_text(data::REG.LICENSE.data[0])); });
}

}  // namespace kel::reports
