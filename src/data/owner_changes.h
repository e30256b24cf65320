// A package's nickname or a system/user's id changed, or the record deleted, together
// with every installation that names it: all of it or nothing, across the two files.
//
// The record's file (REG, USE) and the installation file (SBS) are two databases,
// and a commit of one is not a commit of the other. So the record's own transaction
// carries a note of the change (which id becomes which, or which id goes), and the
// change is made in this order, both files held for writing throughout (the
// installation file always first, so two copies never wait on each other):
//   1. the record written or erased, and the note written, in the record's file;
//      every installation of the old id given the new id or erased, in SBS; nothing
//      is committed yet, so a refusal (40: another user took the new id) or any
//      failure here undoes both and the files stay as they were;
//   2. the record's file commits: from here on the change has happened;
//   3. SBS commits;
//   4. the note is removed (a transaction of its own).
// A kill or a failed write after 2 leaves the note. Whoever opens the files next (the
// screens, every subcommand), and any copy of the program before it changes the
// file's records, finds it and makes the pass over the installations of step 1 again,
// then removes the note. The pass may be made any number of times: it changes only
// the installations that still have the old id, and those that keep it (their new
// key would be a duplicate) keep it every time.
//
// Why not one SQLite transaction over both files (ATTACH): the files are in WAL mode,
// where a transaction over several attached databases is atomic in each file but
// not across them; SQLite's multi-file commit (the super-journal) exists only for
// rollback journals, which would give up the one sync per commit and the readers
// that never block a writer, and a file's journal mode cannot be changed while
// another copy has it open. On a PostgreSQL server the files share one session, so
// steps 1 to 3 are one server transaction: the change is whole or absent at every
// moment, and a note left there by a kill before step 4 only makes the pass again.
#pragma once

#include <string_view>

#include "data/records.h"
#include "services/fixed_string.h"
#include "services/records/indexed_file.h"

namespace kel::data {

// A file whose records the installations name.
struct Owner {
  records::IndexedFile& (*file)();  // REG, USE
  records::KeyId installations_by;  // SBS:BY_SOFTWARE, SBS:BY_SYSTEMID: the owner's id first
  Str<8> SbsRecord::*side;          // SBS:SOFTWARE, SBS:SYSTEMID
  Str<8>& id;                       // REG:NICKNAME, USE:SYSTEMID
};

const Owner& software_owner();
const Owner& system_owner();

// The owner's current record, read with the id `old_id` (all 8 characters, compared
// exactly), written from its buffer with the installations of `old_id` given the
// buffer's id, or, with `erase`, erased with them. Returns 0 when the whole change is
// on disk, or the code of what stopped it: a change that never happened (40 and
// every failure before its commit), or one that happened and could not be finished
// now (the next opener finishes it). The SBS buffer and current record are left as
// the pass left them.
int change_with_installations(const Owner& owner, std::string_view old_id, bool erase);

// The change of the owner's file that a kill or a failed write left unfinished,
// finished: 0 when there was none or it is now whole, else the code of the write
// that failed. A new record of the file must wait for it (its id may be the one
// whose installations still have to change).
int finish_unfinished_change(const Owner& owner);

enum class Access { ReadOnly, ReadWrite };

struct Recovery {
  records::IndexedFile* file = nullptr;  // the file with a change left unfinished; null when none was
  int code = 0;  // ReadWrite: 0 when it is now finished, else the code that stopped it
};

// Run by the opener of the data files, once they are open and before anything
// reads them; an owner's file left closed is not asked (the command reads neither
// it nor the installations). ReadWrite finishes what was left unfinished; ReadOnly
// writes nothing and only tells which file has a change left (the caller then asks
// for a start of the program that may write).
Recovery recover_unfinished_changes(Access access);

}  // namespace kel::data
