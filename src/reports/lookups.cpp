/*
 * Reads related records by key and remembers the answers, found or not, so that a repeated key is
 * served by a copy. The look_up_ functions put the key into the file's shared buffer and call
 * look_up, which fills the rest of that buffer. The memory is global and does not notice changes
 * to the files, so forget_lookups must be called between runs.
 */
#include "reports/lookups.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/records.h"
#include "services/records/error_state.h"

namespace kel::reports {
namespace {

constexpr size_t kSlots = 4096;  // per file and key: memory stays flat however large the file

struct Answer {
  bool used = false;
  bool found = false;
  std::string key_value;
  std::string image;
};

struct Memo {
  const records::IndexedFile* file;
  records::KeyId key;
  std::vector<Answer> answers;
};

std::vector<Memo> g_memos;

// The reference points into g_memos: adding a memo for another file or key, or forgetting them
// all, makes it invalid.
Memo& memo_for(const records::IndexedFile& file, records::KeyId key) {
  for (Memo& m : g_memos)
    if (m.file == &file && m.key == key) return m;
  return g_memos.emplace_back(Memo{&file, key, std::vector<Answer>(kSlots)});
}

}  // namespace

void look_up(records::IndexedFile& file, records::KeyId key, void* buffer) {
  const size_t size = file.layout().record_length;
  std::string value = file.key_value(key);
  // Each value has one slot and a newcomer replaces what is there: hashes 5 and 4101 both give
  // slot 5. That is why the full key value is compared before an answer is used.
  Answer& answer = memo_for(file, key).answers[std::hash<std::string>{}(value) % kSlots];
  if (answer.used && answer.key_value == value) {
    std::memcpy(buffer, answer.image.data(), size);
    return answer.found ? records::clear_error() : records::set_error(records::kRecordNotFound);
  }
  file.get(key);
  // The code is saved before file.clear() and set again at the end, so the caller sees the result
  // of the GET whatever the clearing does to the error state.
  const int code = records::errorcode();
  if (code == 0) {
    answer = {true, true, std::move(value), std::string(static_cast<const char*>(buffer), size)};
    return;
  }
  file.clear();
  // Only "not on file" is an answer; any other error is left to the next read.
  if (code == records::kRecordNotFound)
    answer = {true, false, std::move(value), std::string(static_cast<const char*>(buffer), size)};
  records::set_error(code);
}

void forget_lookups() { g_memos.clear(); }

void look_up_category(std::string_view code) {
  data::CAT.CATEGORY = code;
  look_up(data::cat_file(), data::CAT_KEY::BY_CATEGORY, &data::CAT);
}

void look_up_publisher(std::string_view nickname) {
  data::PUB.NICKNAME = nickname;
  look_up(data::pub_file(), data::PUB_KEY::BY_NICKNAME, &data::PUB);
}

void look_up_package(std::string_view nickname) {
  data::REG.NICKNAME = nickname;
  look_up(data::reg_file(), data::REG_KEY::BY_NICKNAME, &data::REG);
}

void look_up_system(std::string_view system_id) {
  data::USE.SYSTEMID = system_id;
  look_up(data::use_file(), data::USE_KEY::BY_SYSTEMID, &data::USE);
}

std::string_view license_text(char code) {
  // The corporate licence is stored as a lower-case "c"; "C" is CPU.
  static constexpr std::pair<char, std::string_view> kTexts[] = {
      {'C', "CPU"}, {'U', "User"}, {'N', "Net"}, {'S', "Site"}, {'c', "Corp"}, {'O', "Other"}};
  for (auto [c, text] : kTexts)
    if (c == code) return text;
  return "";
}

}  // namespace kel::reports
