#include "data/owner_changes.h"

#include <optional>
#include <string>

#include "data/file_walk.h"
#include "services/records/error_state.h"
#include "services/records/history.h"

namespace kel::data {
namespace {

using records::errorcode;
using records::IndexedFile;
using records::kOk;

// The note of a change, as the record's file keeps it: "rename OLD NEW" or
// "delete OLD", each id as the hex digits of its 8 bytes, so that any byte of an id
// survives every store.
struct Note {
  bool erase = false;
  Str<8> old_id, new_id;
};

constexpr std::string_view kRename = "rename ", kDelete = "delete ";
constexpr char kHex[] = "0123456789ABCDEF";

std::string hex(std::string_view id) {
  std::string out;
  for (unsigned char c : id) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string note_text(const Note& n) {
  return n.erase ? std::string(kDelete) + hex(n.old_id.view())
                 : std::string(kRename) + hex(n.old_id.view()) + " " + hex(n.new_id.view());
}

std::optional<Str<8>> id_from_hex(std::string_view digits) {
  if (digits.size() != 16) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < 16; i += 2) {
    const auto hi = std::string_view(kHex).find(digits[i]), lo = std::string_view(kHex).find(digits[i + 1]);
    if (hi == std::string_view::npos || lo == std::string_view::npos) return std::nullopt;
    bytes += char(hi * 16 + lo);
  }
  return Str<8>(bytes);
}

// The note read back; nullopt when the text is none that a change writes.
std::optional<Note> parse_note(std::string_view text) {
  Note n;
  n.erase = text.starts_with(kDelete);
  if (!n.erase && !text.starts_with(kRename)) return std::nullopt;
  text.remove_prefix(kRename.size());
  std::optional<Str<8>> old_id = id_from_hex(text.substr(0, 16));
  if (!old_id) return std::nullopt;
  n.old_id = *old_id;
  if (n.erase) return text.size() == 16 ? std::optional(n) : std::nullopt;
  if (text.size() != 33 || text[16] != ' ') return std::nullopt;
  std::optional<Str<8>> new_id = id_from_hex(text.substr(17));
  if (!new_id) return std::nullopt;
  n.new_id = *new_id;
  return n;
}

// Gives every installation of the note's old id the new id, or erases it, in SBS's
// open transaction. The comparison is exact, letter case included. A rewrite
// refused as a duplicate (the other side already has one under the new id) keeps
// the old id and the pass goes on. The outcome: kOk, or the error that stopped it.
int pass_over_installations(const Owner& o, const Note& n) {
  IndexedFile& sbs = sbs_file();
  Str<8>& side = SBS.*o.side;
  sbs.clear();
  side = n.old_id;
  sbs.set_value(o.installations_by);
  int code = kOk;
  const bool read = walk_on(sbs, [&] {
    if (side != n.old_id) return false;
    if (n.erase) {
      sbs.erase();
    } else {
      side = n.new_id;
      sbs.put();
    }
    if (errorcode() != kOk && errorcode() != records::kDuplicateKey) code = errorcode();
    return code == kOk;
  });
  return read ? code : errorcode();
}

// Both files held for writing, SBS first, as every change takes them.
int hold_both(IndexedFile& master) {
  sbs_file().begin_writes();
  if (const int code = errorcode(); code != kOk) return code;
  master.begin_writes();
  if (const int code = errorcode(); code != kOk) {
    sbs_file().end_writes(false);
    return code;
  }
  return kOk;
}

void release_both(IndexedFile& master) {
  master.end_writes(false);
  sbs_file().end_writes(false);
}

// With both files held: the pass of the note `text` made (again) and the note
// removed, SBS committed before the record's file, so that a kill between the two
// commits leaves the note for the next pass. Both files are released.
int finish_held(const Owner& o, const std::string& text) {
  // The pass is one change of the history: of its own, or of the change it finishes
  // when that one is still under way.
  const records::history::ChangeScope one_change;
  IndexedFile& master = o.file();
  const std::optional<Note> note = parse_note(text);
  int code = note ? pass_over_installations(o, *note) : records::kInvalidDataFile;
  if (code == kOk) {
    master.write_note("");
    code = errorcode();
  }
  if (code != kOk) {
    release_both(master);
    return code;
  }
  sbs_file().end_writes(true);
  if (code = errorcode(); code != kOk) {
    master.end_writes(false);
    return code;
  }
  master.end_writes(true);
  return errorcode();
}

// Holds both files with no change of the owner's file left unfinished: one found
// is finished first. 0 with both files held, or the code of what failed.
int hold_both_settled(const Owner& o) {
  IndexedFile& master = o.file();
  for (;;) {
    if (const int code = hold_both(master); code != kOk) return code;
    const std::string pending = master.note();  // current: no change can be half done while both are held
    if (const int code = errorcode(); code != kOk) {
      release_both(master);
      return code;
    }
    if (pending.empty()) return kOk;
    if (const int code = finish_held(o, pending); code != kOk) return code;
  }
}

// Whether a change left unfinished was found, and the outcome of finishing it.
struct Finished {
  bool found = false;
  int code = kOk;
};

Finished finish_if_unfinished(const Owner& o) {
  IndexedFile& master = o.file();
  if (master.note().empty()) return {false, errorcode()};  // the usual case, holding nothing
  const int code = hold_both_settled(o);
  if (code == kOk) release_both(master);
  return {true, code};
}

// Removes the note `text` once its change is whole, unless it is already another's.
// A failure leaves it, and its pass is made again later, changing nothing.
void remove_note(IndexedFile& master, const std::string& text) {
  master.begin_writes();
  if (errorcode() != kOk) return;
  const bool ours = master.note() == text;
  if (ours && errorcode() == kOk) master.write_note("");
  master.end_writes(ours && errorcode() == kOk);
}

}  // namespace

const Owner& software_owner() {
  static const Owner owner{reg_file, SBS_KEY::BY_SOFTWARE, &SbsRecord::SOFTWARE, REG.NICKNAME};
  return owner;
}

const Owner& system_owner() {
  static const Owner owner{use_file, SBS_KEY::BY_SYSTEMID, &SbsRecord::SYSTEMID, USE.SYSTEMID};
  return owner;
}

int change_with_installations(const Owner& o, std::string_view old_id, bool erase) {
  IndexedFile& master = o.file();
  Note note{erase, Str<8>(old_id), erase ? Str<8>() : o.id};
  const std::string text = note_text(note);
  if (int code = hold_both_settled(o); code != kOk) return code;
  // Every record the change touches is one entry of one change in the history.
  const records::history::ChangeScope one_change;

  // Step 1: the pass reads only SBS, so the record's buffer stays as it was written.
  erase ? master.erase() : master.put();
  int code = errorcode();
  if (code == kOk) {
    master.write_note(text);
    code = errorcode();
  }
  if (code == kOk) code = pass_over_installations(o, note);
  if (code != kOk) {
    release_both(master);
    return code;
  }
  // Steps 2 and 3.
  master.end_writes(true);
  code = errorcode();
  if (code == kOk) {
    sbs_file().end_writes(true);
    code = errorcode();
  } else {
    sbs_file().end_writes(false);
  }
  if (code != kOk) {
    // Whether the change happened is the record file's to say: its note is there
    // when it did (a commit that reported a failure may have reached the disk).
    const Finished f = finish_if_unfinished(o);
    return f.found ? f.code : code;
  }
  remove_note(master, text);
  return kOk;
}

int finish_unfinished_change(const Owner& o) { return finish_if_unfinished(o).code; }

Recovery recover_unfinished_changes(Access access) {
  Recovery found;
  for (const Owner* o : {&software_owner(), &system_owner()}) {
    IndexedFile& file = o->file();
    if (!file.is_open()) continue;  // nothing is read of it or of the installations
    const Finished f =
        access == Access::ReadOnly ? Finished{!file.note().empty(), errorcode()} : finish_if_unfinished(*o);
    if (f.code != kOk) return {&file, f.code};
    if (f.found && !found.file) found.file = &file;
  }
  return found;
}

}  // namespace kel::data
