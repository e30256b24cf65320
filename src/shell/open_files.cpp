#include "shell/open_files.h"

#include <string>
#include <string_view>
#include <vector>

#include "data/globals.h"
#include "data/owner_changes.h"
#include "data/records.h"
#include "dialogs/server_words.h"
#include "dialogs/status_line.h"
#include "services/fixed_string.h"
#include "services/records/error_state.h"
#include "services/screen/keyboard.h"

namespace kel::shell {
namespace {

using records::IndexedFile;

// In the order the files are opened.
IndexedFile& (*const kDataFiles[])() = {data::cat_file, data::pub_file, data::reg_file,
                                         data::use_file, data::sbs_file};

// "SWCAT010: ": the DOS file name without its extension, a colon and a blank.
std::string stop_prefix(const IndexedFile& file) {
  const std::string_view name = file.layout().file_name;
  return std::string(name.substr(0, name.find('.'))) + ": ";
}

// The only way on from here is Esc, which ends the program inside STOP.
// With the data on a server, what it said (why it cannot be reached) goes under the
// code's text.
[[noreturn]] void stop_without_end(const IndexedFile& file) {
  constexpr size_t kWordsWidth = 46, kMostWordLines = 3;
  const std::string message = stop_prefix(file) + records::error();
  const std::vector<std::string> words = dialogs::server_words(kWordsWidth, kMostWordLines);
  for (;;) screen::stop(message, words);
}

void open_data_file(IndexedFile& file) {
  file.open();
  // A file another program wrote (the sqlite3 shell) may hold key values its
  // records no longer give: the keys are rebuilt as for a damaged key file.
  if (records::error().empty() && file.written_elsewhere()) {
    file.build();
    if (!records::error().empty()) stop_without_end(file);
    return;
  }
  if (records::error().empty()) return;
  switch (records::errorcode()) {
    case records::kKeysMustBeRebuilt:
      file.build();
      break;
    case records::kFileNotFound:
      file.create();
      break;
    default:
      stop_without_end(file);
  }
  // A file that could not be created or have its keys rebuilt is no better than one
  // that failed to open: the run must not go on over it.
  if (!records::error().empty()) stop_without_end(file);
}

}  // namespace

void G_OPENFILES() {
  dialogs::open_status_screen();
  dialogs::set_status_text(center("Opening KELVANOR Data Files", 80));
  for (IndexedFile& (*file)() : kDataFiles) open_data_file(file());
  // Before anything reads them: a renaming or deletion that a kill or a failed write
  // left half made is finished.
  if (const data::Recovery left = data::recover_unfinished_changes(data::Access::ReadWrite); left.code != 0) {
    records::set_error(left.code);
    stop_without_end(*left.file);
  }
  dialogs::close_status_screen();
}

}  // namespace kel::shell
