#include "cli/export.h"

#include <cstdio>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "services/records/error_state.h"

namespace kel::cli {

int export_table(const Table& table, const std::string& path) {
  if (std::string why = refused_output_name(path); !why.empty()) {
    std::fprintf(stderr, "kelvanor: %s\n", why.c_str());
    return kUsage;
  }
  OutputFile out(path);
  if (!out.stream()) {
    std::fprintf(stderr, "kelvanor: %s\n", out.failure().c_str());
    return kFailed;
  }
  const records::Layout& layout = table.layout();
  const maintenance::RecordRules& rules = table.rules();
  std::string line, text;
  for (size_t i = 0; i < layout.fields.size(); ++i) append_csv_field(layout.fields[i].name, i == 0, line);
  line += "\r\n";

  records::IndexedFile& file = table.file();
  const char* image = static_cast<const char*>(table.buffer);
  Progress progress("export", file.records());
  int64_t written = 0;
  file.set(table.order);
  for (;;) {
    std::fwrite(line.data(), 1, line.size(), out.stream());
    file.next();
    if (records::errorcode() == records::kRecordNotAvailable) break;  // past the last record
    if (records::errorcode() != records::kOk) {
      std::fprintf(stderr, "kelvanor: %s: %s\n", std::string(layout.file_name).c_str(), records::error().c_str());
      return kFailed;
    }
    line.clear();
    for (size_t i = 0; i < layout.fields.size(); ++i) {
      text.clear();
      append_field_text(layout.fields[i], rules.fields[i], image, text);
      append_csv_field(text, i == 0, line);
    }
    line += "\r\n";
    progress.update(++written);
  }
  if (!out.commit()) {
    std::fprintf(stderr, "kelvanor: %s\n", out.failure().c_str());
    return kFailed;
  }
  return kDone;
}

}  // namespace kel::cli
