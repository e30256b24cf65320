/*
 * Opens the data files a command asks for and puts what goes wrong into words. open_data_files
 * opens them one by one, then has unfinished changes looked for, and on failure closes them all
 * and returns the sentence that why builds. That sentence comes from the current error code of the
 * records layer, so the code has to be set before why is called, and why called before the files
 * are closed.
 */
#include "cli/data_files.h"

#include "data/records.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"

namespace kel::cli {
namespace {

std::string why(const records::IndexedFile& file) {
  const std::string text = std::string(file.layout().file_name) + ": " + records::error_in_words();
  switch (records::errorcode()) {
    case records::kKeysMustBeRebuilt:
      return text + "; start kelvanor to repair it";
    case records::kNeedsRecovery:
      return text + " (a write to it was cut short); start kelvanor to recover it";
    case records::kFileNotFound: {
      const records::DatabaseSetting& db = records::database_setting();
      if (db.connection.empty()) return text + " (start kelvanor in this directory to create the data files)";
      return text + " (no such table in schema " + db.schema +
             "; start kelvanor on the server to make the tables, or copy data files there with migrate)";
    }
    default:
      return text;
  }
}

}  // namespace

std::string open_data_files(data::Access access, data::FileSet files) {
  if (files & data::kSbsFile) files |= data::kRegFile | data::kUseFile;
  // One bit per file, in the order of data_files(): the third is tested against 4. That order and
  // the bits of FileSet must agree.
  data::FileSet place = 1;
  for (records::IndexedFile* file : data::data_files()) {
    const bool wanted = files & place;
    place <<= 1;
    if (!wanted) continue;
    file->open();
    if (records::errorcode() == records::kOk) continue;
    std::string failure = why(*file);
    data::close_all_files();
    return failure;
  }
  const data::Recovery left = data::recover_unfinished_changes(access);
  // An unfinished change can come back with code kOk and a file named; that passes only for read
  // and write access.
  if (left.code == records::kOk && (!left.file || access == data::Access::ReadWrite)) return {};
  records::set_error(left.code);
  std::string failure = left.code != records::kOk
                            ? why(*left.file)
                            : std::string(left.file->layout().file_name) +
                                  ": a renaming or deletion with its installations was cut short; start kelvanor to "
                                  "recover it";
  data::close_all_files();
  return failure;
}

std::string damaged_data_file() {
  for (records::IndexedFile* file : data::data_files()) {
    if (const int code = file->structure_verdict(); code != records::kOk) {
      records::set_error(code);
      return why(*file);
    }
  }
  return {};
}

}  // namespace kel::cli
