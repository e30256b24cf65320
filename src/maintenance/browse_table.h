// The browse-table engine: one algorithm for the browse tables of the master files,
// the pop-up lookups and the installation tables. A table is a TableSpec: its file
// and key, its page size, where the window, list, bar, description and search text
// lie, how a row is made from a record, the form it calls, and whether it is bound
// to one value of the key's first component.
//
// Memory holds one page only: for each row the key components and the record
// pointer (and the text shown). Moving the bar reads the highlighted record by
// pointer; a scroll reads one record by key; a page move or a fill reads at most one
// page of records by key.
//
// Called with ACTION_CODE 4 the table opens at the file's current record, or, when
// there is none, at the first record whose key is not below the buffer's value; it
// returns ACTION_CODE 0 and the picked record in the buffer after Enter. Otherwise
// ACTION_CODE comes back as it was given and the buffer holds the record last
// highlighted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "services/records/indexed_file.h"
#include "services/screen/fields.h"

namespace kel::maintenance {

struct TextSlot {
  int row, col, width;
  int attr;
  std::string (*text)();  // read from the record in the buffer
};

struct TableSpec {
  records::IndexedFile& (*file)();
  char* buffer;  // the file's record buffer
  records::KeyId key;
  int page_size;

  // The window and its items; the engine adds fields 1 and 2 (hot, at hot_row,
  // hot_col) and field 3 (the list).
  screen::ScreenDef screen;
  int hot_row, hot_col;

  int list_row;              // window row of list row 1
  int bar_col, bar_width;    // the bar covers these columns of a list row
  int text_col;              // where a row's text starts
  screen::Attr list_attr, bar_attr;
  // The text of a row, from the record just read into the buffer; it may read a
  // joined file (an installation's system/user).
  std::string (*row_text)();

  std::optional<TextSlot> description;  // the highlighted record's description
  int search_row, search_col;           // the typed search text
  int search_attr = screen::kBase;

  // The form called for add (Ins, Alt-A, an empty table), change (Ctrl-Enter,
  // Alt-C, and Enter when not picking) and delete (Del, Alt-D); nullptr when the
  // table has none, so those keys change nothing.
  void (*form)() = nullptr;

  // Bound to one value of the key's first component: the value that component holds
  // in the buffer when the table opens (after on_open). Reads stop at the first
  // record with another value (compared exactly, letter case included).
  bool range = false;
  void (*on_open)() = nullptr;  // prepares the buffer before anything else
};

// Runs the table of `spec` once.
void run_browse_table(const TableSpec& spec);

// Records the tables have read, for measurement: by key (NEXT, PREVIOUS), by
// record pointer, and of a joined file for a row's text.
struct BrowseReads {
  int64_t by_key = 0;
  int64_t by_pointer = 0;
  int64_t joined = 0;
};
BrowseReads browse_reads();
void reset_browse_reads();
void count_joined_read();  // called by a row_text that reads a joined file

}  // namespace kel::maintenance
