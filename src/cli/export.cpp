#include "cli/export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "data/file_walk.h"
#include "services/records/error_state.h"

namespace kel::cli {
namespace {

constexpr size_t kChunk = 1 << 16;

// Reads every record of `file` into `images` (one after the other) and gives in
// `order` their places in the order of `key`. The records are read in the order
// they lie in the file and sorted here: walking the key's index costs a seek into
// the table for every record, more than a sequential read and a sort together.
bool read_in_key_order(records::IndexedFile& file, records::KeyId key, const void* buffer, std::string& images,
                       std::vector<uint32_t>& order) {
  const size_t size = file.layout().record_length;
  std::string keys;
  size_t key_length = 0;
  const bool read = data::walk(file, records::kRecordOrder, [&] {
    images.append(static_cast<const char*>(buffer), size);
    const std::string value = file.key_value(key);
    key_length = value.size();
    keys += value;
    return true;
  });
  if (!read) return false;
  order.resize(images.size() / size);
  std::iota(order.begin(), order.end(), 0u);
  // Equal values of an index go by record number, as the index orders them.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return std::memcmp(keys.data() + a * key_length, keys.data() + b * key_length, key_length) < 0;
  });
  return true;
}

}  // namespace

int export_table(const Table& table, const std::string& path) {
  if (std::string why = refused_output_name(path); !why.empty()) return fail(why, kUsage);
  OutputFile out(path);
  if (!out.stream()) return fail(out.failure());
  const records::Layout& layout = table.layout();
  const domain::RecordRules& rules = table.rules();
  std::string line, text;
  for (size_t i = 0; i < layout.fields.size(); ++i) append_csv_field(layout.fields[i].name, i == 0, line);
  line += "\r\n";

  records::IndexedFile& file = table.file();
  const size_t size = layout.record_length;
  std::string images;
  std::vector<uint32_t> order;
  if (!read_in_key_order(file, table.order, table.buffer, images, order))
    return fail(std::string(layout.file_name) + ": " + records::error());
  Progress progress("export", int64_t(order.size()));
  int64_t written = 0;
  for (uint32_t i : order) {
    const char* image = images.data() + size_t(i) * size;
    for (size_t f = 0; f < layout.fields.size(); ++f) {
      text.clear();
      append_field_text(layout.fields[f], rules.fields[f], image, text);
      append_csv_field(text, f == 0, line);
    }
    line += "\r\n";
    if (line.size() >= kChunk) {
      std::fwrite(line.data(), 1, line.size(), out.stream());
      line.clear();
    }
    progress.update(++written);
  }
  std::fwrite(line.data(), 1, line.size(), out.stream());
  if (!out.commit()) return fail(out.failure());
  return kDone;
}

}  // namespace kel::cli
