/*
 * Writes one table as CSV by reading its records into memory in the table's order, turning each
 * field into text and handing the rows to an output file in blocks. The checks stand before the
 * steps that rely on them: the name before the file is opened, the record count before any row is
 * formatted. Only the last step commits, so every failure returns without reaching it.
 */
#include "cli/export.h"

#include <cstdio>

#include "cli/csv.h"
#include "cli/data_files.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "services/records/error_state.h"

namespace kel::cli {
namespace {

// 65,536 bytes, tested after a whole row, so a block can run past it by part of a row.
constexpr size_t kChunk = 1 << 16;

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

  records::RecordsInOrder all;
  table.file().read_in_order(table.order, all);
  if (records::errorcode() != records::kOk) return fail(std::string(layout.file_name) + ": " + records::error());
  // A damaged index gives fewer records in its order than the file holds: an export
  // that cannot show it read every record writes nothing.
  if (const int64_t held = table.file().records(); int64_t(all.size()) != held) {
    return fail(std::string(layout.file_name) + ": " + records::error_text(records::kInvalidDataFile) + " (" +
                std::to_string(all.size()) + " of its " + std::to_string(held) +
                " records could be read); nothing exported");
  }
  Progress progress("export", int64_t(all.size()));
  int64_t written = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const char* image = all[i];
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
  // Writes what is left below one block; for a table without records that is the header row alone.
  std::fwrite(line.data(), 1, line.size(), out.stream());
  // Asked after the last record is formatted and before the commit, so damage noted up to then
  // still stops the export.
  if (std::string damaged = damaged_data_file(); !damaged.empty()) return fail(damaged + "; nothing exported");
  if (!out.commit()) return fail(out.failure());
  return kDone;
}

}  // namespace kel::cli
