// Sequential access: SET in its forms, NEXT, PREVIOUS, the look-ahead EOF and BOF,
// SKIP, and loops that rewrite the records they walk.
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "item_file.h"

namespace kel::records::testing {
namespace {

// Records 1..5 by number; by BY_CODE A B C D E; by BY_GROUP G1: A C E, G2: B D.
const std::array<std::array<const char*, 2>, 5> kFive = {
    {{"A", "G1"}, {"B", "G2"}, {"C", "G1"}, {"D", "G2"}, {"E", "G1"}}};

// A script and what it must print. Operations that only move print nothing, so a trace has fewer
// words than its script: "S N N" gives "A B".
struct ScriptCase {
  const char* name;
  bool empty;          // run on an empty file instead of kFive
  const char* script;  // operations, blank separated
  const char* trace;   // what NEXT/PREVIOUS read ("-" for 33) and EOF/BOF gave
};

// S set(BY_CODE)  G set(BY_GROUP)  F set_file  V:x set_value(BY_CODE, x)
// W:x set_value(BY_GROUP, x)  P:x:n set_value_pointer(BY_GROUP, x, n)
// N next  R previous  E eof  B bof  K:n skip(n)
const ScriptCase kScripts[] = {
    {"set then next reads the first", false, "S N N", "A B"},
    {"set then previous reads the last", false, "S R R", "E D"},
    {"eof looks ahead to the last record", false, "S E K:4 E N E N", "0 0 E 1 -"},
    {"bof looks ahead to the first record", false, "S R R R R B R B R", "E D C B 0 A 1 -"},
    {"next then previous turns round at the record read", false, "S N N N R R", "A B C B A"},
    {"a failed next leaves the position", false, "S K:5 N R", "- D"},
    {"set value reads the value itself both ways", false, "V:C N V:C R", "C C"},
    {"set value of a missing value reads its neighbours", false, "V:BB N V:BB R", "C B"},
    {"set value past the end", false, "V:Z E N B R", "1 - 0 E"},
    {"set value before the start", false, "V:0 B R E N", "1 - 0 A"},
    {"index order goes by number within a value", false, "G N N N N N E", "A C E B D 1"},
    {"index set value takes the first and last of a value", false, "W:G1 N W:G1 R W:G2 R", "A E D"},
    {"index set value and number reads that entry both ways", false, "P:G1:3 N P:G1:3 R", "C C"},
    {"index set value and a number between entries", false, "P:G1:4 N P:G1:4 R", "E C"},
    {"record order", false, "F N N F R", "A B E"},
    {"skip back off the start, then next reads the first", false, "S N K:-3 B N", "A 1 A"},
    {"skip forward off the end, then previous reads the last", false, "S K:9 E R", "1 E"},
    {"skip moves without reading", false, "S K:2 N K:-2 N R", "C B A"},
    {"empty file: both ends at once", true, "S E B N R K:3 E", "1 1 - - 1"},
    {"empty file: record order", true, "F E B N", "1 1 -"},
};

class Scripts : public ItemFileCases<ScriptCase> {
 protected:
  // Runs the operations one by one against the file and joins what the reads and the end tests
  // give with blanks. Where a move landed is seen only through a later N, R, E or B.
  std::string run(const std::string& script) {
    std::istringstream ops(script);
    std::string op, trace;
    auto out = [&](const std::string& s) { trace += (trace.empty() ? "" : " ") + s; };
    while (ops >> op) {
      // The operand starts after the letter and the colon: "K:-3" gives "-3", and a bare "N" gives
      // an empty string.
      std::string arg = op.size() > 2 ? op.substr(2) : "";
      switch (op[0]) {
        case 'S': file.set(BY_CODE); break;
        case 'G': file.set(BY_GROUP); break;
        case 'F': file.set_file(); break;
        // set_value() takes the value to look for from the buffer, so the field has to be filled
        // before the call.
        case 'V': item.CODE = arg; file.set_value(BY_CODE); break;
        case 'W': item.GROUP = arg; file.set_value(BY_GROUP); break;
        case 'P': {
          // For "P:G1:3" the operand is "G1:3": the part before the colon goes to GROUP, and 3 is
          // the record number within that value.
          size_t colon = arg.find(':');
          item.GROUP = arg.substr(0, colon);
          file.set_value_pointer(BY_GROUP, std::stoll(arg.substr(colon + 1)));
          break;
        }
        case 'N':
        case 'R': {
          // Kept so that a read off either end can be shown to leave the buffer untouched.
          Item before = item;
          op[0] == 'N' ? file.next() : file.previous();
          if (errorcode() == kRecordNotAvailable) {
            EXPECT_EQ(0, std::memcmp(&before, &item, sizeof item)) << "buffer changed by a failed read";
            out("-");
          } else {
            EXPECT_EQ(errorcode(), 0) << error();
            out(code());
          }
          break;
        }
        case 'E': out(file.eof() ? "1" : "0"); break;
        case 'B': out(file.bof() ? "1" : "0"); break;
        // After S, K:5 on five records stands on E, the last. N then fails without moving, so R
        // reads D and not E.
        case 'K': file.skip(std::stoll(arg)); break;
      }
      // An operation may end well or at an end of the file; any other error fails the case even if
      // the trace happens to match.
      EXPECT_TRUE(errorcode() == 0 || errorcode() == kRecordNotAvailable) << op << ": " << error();
    }
    return trace;
  }
};

TEST_P(Scripts, Trace) {
  if (!param().empty) {
    // The records must go in in this order: the scripts with P and F count on A to E being numbers
    // 1 to 5. add() gives 0 for a refused record.
    for (const auto& r : kFive) ASSERT_NE(add(r[0], r[1]), 0);
  }
  EXPECT_EQ(run(param().script), param().trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, Scripts, ::testing::Combine(kBothStores, ::testing::ValuesIn(kScripts)),
                         store_case_name<ScriptCase>);

// What a walk forward holds in memory ahead of it is, entry for entry, what NEXT
// then reads; beyond what it holds there is nothing.
class Ahead : public ItemFile {};

// Notes what ahead() shows at each step and compares it only after the walk, when what NEXT really
// read is known.
TEST_P(Ahead, IsWhatNextReads) {
  for (int n = 0; n < 300; ++n) ASSERT_NE(add(code_of(n), "G"), 0);
  file.set(BY_CODE);
  std::vector<std::string> read;
  std::vector<std::pair<size_t, std::string>> promised;  // (entry, code) seen ahead
  for (file.next(); errorcode() == 0; file.next()) {
    read.push_back(code());
    for (size_t k = 1; k <= 3; ++k) {
      // Null is a valid answer here, as the walk may hold fewer than three records. The code is
      // copied out at once, so nothing depends on the pointer after the next read.
      if (const char* coming = file.ahead(k)) {
        // Entries count from 0. After the first read the size is 1, so k = 1 promises entry 1, the
        // second record.
        promised.emplace_back(read.size() - 1 + k, reinterpret_cast<const Item*>(coming)->CODE.trimmed());
      }
    }
  }
  ASSERT_EQ(read.size(), 300u);
  for (const auto& [entry, c] : promised) {
    ASSERT_LT(entry, read.size());
    EXPECT_EQ(c, read[entry]) << "entry " << entry;
  }
  // At most 299 + 298 + 297 = 894 promises are possible over 300 records. The bound keeps the test
  // from passing with an ahead() that nearly always gives null.
  EXPECT_GT(promised.size(), 600u);  // the batches hold most of the walk ahead
  EXPECT_EQ(file.ahead(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stores, Ahead, kBothStores, store_only_name);

// The renaming loop of the forms: position at the old value, then NEXT and PUT each
// record with the new first component, until the first component differs.
struct RenameCase {
  const char* name;
  const char* to;
};

// Each new name moves the rewritten record to a different place: far ahead of a forward walk,
// behind it, just past the remaining old ones, or nowhere, since the key ignores case. The walk
// has to go on from where the record was read, not from where put() moved it.
const RenameCase kRenames[] = {
    {"new value sorts after", "ZZ"},
    {"new value sorts before", "AA"},
    {"new value sorts right after the old ones", "OLDA"},
    {"new value differs in case only", "old"},
};

class Rename : public ItemFileCases<RenameCase> {};

TEST_P(Rename, VisitsEachRecordOnce) {
  const char* names[] = {"NAA", "OLD", "OLD", "OLD", "OLD", "OLE", "ZZZ", "OLD"};
  // Each record has a group of its own, so the key of name and group stays free of duplicates once
  // five records share the new name. The last OLD is added after ZZZ, so record order can't stand
  // in for key order.
  for (int i = 0; i < 8; ++i) add(std::to_string(i), "G" + std::to_string(i), names[i]);
  // The blank group sorts before "G1", which places the position ahead of the first OLD.
  file.clear();
  item.NAME = "OLD";
  file.set_value(BY_NAME_GROUP);
  // A multiset keeps repeats, so a record met twice shows up; a set would hide it.
  std::multiset<std::string> visited;
  while (!file.eof()) {
    file.next();
    ASSERT_EQ(errorcode(), 0);
    // For the new name "old" this test still holds after the rewrite, so a record met again would
    // be collected a second time instead of ending the loop.
    if (upper(item.NAME.trimmed()) != "OLD") break;
    visited.insert(code());
    item.NAME = param().to;
    file.put();
    ASSERT_EQ(errorcode(), 0) << error();
  }
  EXPECT_EQ(visited, (std::multiset<std::string>{"1", "2", "3", "4", "7"}));
  // A second pass over the whole file checks the outcome: the five records carry the new name, and
  // their neighbours NAA, OLE and ZZZ are untouched.
  file.set(BY_NAME_GROUP);
  std::map<std::string, std::string> name_of;
  while (!file.eof()) {
    file.next();
    name_of[code()] = item.NAME.trimmed();
  }
  std::string to = param().to;
  EXPECT_EQ(name_of, (std::map<std::string, std::string>{
                         {"0", "NAA"}, {"1", to}, {"2", to}, {"3", to}, {"4", to}, {"5", "OLE"}, {"6", "ZZZ"}, {"7", to}}));
}

// The same loop from the other side: OTHER sorts after OLD, so the walk starts between them and
// goes down through 5, 3 and 1. Here "AA" is the name that puts rewritten records in the path of
// the walk.
TEST_P(Rename, BackwardLoopVisitsEachRecordOnce) {
  for (int i = 0; i < 6; ++i) add(std::to_string(i), "G" + std::to_string(i), i % 2 ? "OLD" : "OTHER");
  file.clear(1);  // the highest group: PREVIOUS starts from the last OLD
  item.NAME = "OLD";
  file.set_value(BY_NAME_GROUP);
  std::multiset<std::string> visited;
  // For "AA" the loop ends at the first renamed record, by the test on the name; for the other
  // names nothing lies below the OLD ones and bof() ends it.
  while (!file.bof()) {
    file.previous();
    if (upper(item.NAME.trimmed()) != "OLD") break;
    visited.insert(code());
    item.NAME = param().to;
    file.put();
    ASSERT_EQ(errorcode(), 0) << error();
  }
  EXPECT_EQ(visited, (std::multiset<std::string>{"1", "3", "5"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, Rename, ::testing::Combine(kBothStores, ::testing::ValuesIn(kRenames)),
                         store_case_name<RenameCase>);

class Loops : public ItemFile {};

// Each record is erased as soon as it is read, so the position has to outlast its record: after A
// is gone, NEXT must still find C. By group the order is A C E, then B D.
TEST_P(Loops, DeletingInsideALoopVisitsTheRest) {
  for (const auto& r : kFive) add(r[0], r[1]);
  file.set(BY_GROUP);
  std::vector<std::string> seen;
  while (!file.eof()) {
    file.next();
    seen.push_back(code());
    file.erase();
    ASSERT_EQ(errorcode(), 0);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "C", "E", "B", "D"}));
  EXPECT_EQ(file.records(), 0);
}

// Sequential reads against a model of the order, over random writes and moves: what
// NEXT, PREVIOUS, EOF, BOF and SKIP see must follow every write at once, in a key
// and in an index with many equal values.
class Model : public ItemFileCases<KeyId> {
 protected:
  using Entry = std::pair<std::string, int64_t>;  // key value, record number
  struct Fields {
    std::string code, group;
  };

  // Builds the value as the file orders it, in upper case and blank-padded to the field's width:
  // the code "a7" becomes "A7" and two blanks. Without this the model's set would sort differently
  // from the store.
  std::string key_of(const Fields& f) const {
    return param() == BY_CODE ? pad(upper(f.code), 4) : pad(upper(f.group), 8);
  }
  // `other_than` leaves out the record being rewritten, which may keep its own code. Record
  // numbers start at 1, so 0 leaves out none and serves for a new record.
  bool code_taken(const std::string& c, int64_t other_than) const {
    for (const auto& [n, f] : records_)
      if (n != other_than && upper(f.code) == upper(c)) return true;
    return false;
  }
  // The first entry strictly after the position. The position is a value and not an iterator, so
  // it stays usable when the entry it names has been erased or moved.
  std::optional<Entry> next_entry() const {
    auto it = after_ ? entries_.upper_bound(*after_) : entries_.begin();
    return it == entries_.end() ? std::nullopt : std::optional<Entry>(*it);
  }
  // The mirror of next_entry(): lower_bound() gives the first entry not below the position, and
  // the one before it is the answer, unless that is already the start.
  std::optional<Entry> previous_entry() const {
    auto it = before_ ? entries_.lower_bound(*before_) : entries_.end();
    return it == entries_.begin() ? std::nullopt : std::optional<Entry>(*std::prev(it));
  }
  void write(int64_t n, const Fields& f) {
    // The old entry has to go while records_ still holds the old fields, because its key is
    // computed from them.
    if (records_.count(n)) entries_.erase({key_of(records_[n]), n});
    records_[n] = f;
    entries_.insert({key_of(f), n});
  }

  // Bounds that sort after and before every entry.
  inline static const Entry kBeyondLast{std::string(9, '\xFF'), 0};
  // The other bound is nine 0xFF bytes, one more than the widest key value of 8, so no padded
  // value can reach it; an empty string sorts below every padded one.
  inline static const Entry kBeforeFirst{"", 0};

  // Pairs sort by value and then by record number, the same order the file keeps among equal
  // values.
  std::set<Entry> entries_;
  std::map<int64_t, Fields> records_;
  // The position as the model keeps it; nullopt: the start (after_) or end (before_).
  std::optional<Entry> after_, before_;
};

TEST_P(Model, FollowsRandomWritesAndMoves) {
  // A fixed seed, so that a failing step comes up again at the same number in the next run.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  auto random_fields = [&] {
    // Eight letters in two cases and ten digits make only 80 different codes, so refused
    // duplicates are frequent, and four groups give the index long runs of equal values.
    return Fields{std::string(1, char("ABCDEFGHabcdefgh"[pick(16)])) + std::to_string(pick(10)),
                  "g" + std::to_string(pick(4))};
  };
  const KeyId key = param();
  file.set(key);
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    int64_t current = file.pointer();
    // A number may be left over from an earlier step, so the model must know the record too before
    // a step rewrites or erases it.
    bool has_current = current != 0 && records_.count(current);
    switch (pick(10)) {
      case 0:
      case 1: {
        Fields f = random_fields();
        // The name is built from the code, so name and group can collide only where the code does.
        // That lets code_taken() alone decide whether a write must be refused.
        int64_t n = add(f.code, f.group, f.code + "n");
        ASSERT_EQ(n != 0, !code_taken(f.code, 0));
        if (n) write(n, f);
        break;
      }
      case 2:
        if (has_current) {
          Fields f = random_fields();
          item.CODE = f.code;
          item.GROUP = f.group;
          item.NAME = f.code + "n";
          file.put();
          bool taken = code_taken(f.code, current);
          ASSERT_EQ(errorcode() == 0, !taken);
          // Only the entry moves; after_ and before_ stay, as the walk must go on from the place
          // where it last stood.
          if (!taken) write(current, f);
        }
        break;
      case 3:
        if (has_current) {
          file.erase();
          ASSERT_EQ(errorcode(), 0);
          entries_.erase({key_of(records_[current]), current});
          records_.erase(current);
        }
        break;
      case 4:
      case 5:
      case 6: {
        bool forward = pick(3) != 0;
        std::optional<Entry> e = forward ? next_entry() : previous_entry();
        // The look-ahead is asked before the move and must agree with the model; the read that
        // follows must then succeed or fail accordingly.
        ASSERT_EQ(forward ? file.eof() : file.bof(), !e);
        forward ? file.next() : file.previous();
        ASSERT_EQ(errorcode(), e ? 0 : int(kRecordNotAvailable));
        // A failed read leaves the model's position alone, unlike a skip off the end further down.
        if (e) {
          ASSERT_EQ(file.pointer(), e->second);
          ASSERT_EQ(key_of({code(), std::string(item.GROUP.trimmed())}), e->first);
          after_ = before_ = e;
        }
        break;
      }
      case 7: {
        Fields f = random_fields();
        item.CODE = f.code;
        item.GROUP = f.group;
        if (pick(2)) {
          file.set_value(key);
          // Number 0 lies before all entries of the value and the largest number after them, so
          // NEXT takes the first of the equal ones and PREVIOUS the last.
          after_ = Entry{key_of(f), 0};
          before_ = Entry{key_of(f), std::numeric_limits<int64_t>::max()};
        } else {
          int64_t n = 1 + pick(20);
          file.set_value_pointer(key, n);
          // One below and one above n, so both directions reach entry n itself. For n = 3 the
          // bounds are 2 and 4; if 3 is not there, each side gives its nearest neighbour.
          after_ = Entry{key_of(f), n - 1};
          before_ = Entry{key_of(f), n + 1};
        }
        break;
      }
      case 8: {
        // From -3 to 3; 0 must leave the position as it is.
        int n = pick(7) - 3;
        file.skip(n);
        ASSERT_EQ(errorcode(), 0);
        for (int i = 0; i < std::abs(n); ++i) {
          std::optional<Entry> e = n > 0 ? next_entry() : previous_entry();
          if (!e) {  // off an end: beyond it, seen from both sides
            // A bound rather than nullopt, because nullopt in after_ means the start. Past the
            // last entry NEXT finds nothing, even if a record is added at the end later, and
            // PREVIOUS reads the last.
            after_ = before_ = n > 0 ? kBeyondLast : kBeforeFirst;
            break;
          }
          after_ = before_ = e;
        }
        break;
      }
      case 9:
        if (pick(4) == 0) {
          file.set(key);
          after_.reset();
          before_.reset();
        } else {
          // This may hit a deleted number, which leaves no current record for the steps that
          // rewrite or erase. The model's position is not changed: a read by number must not
          // disturb the walk.
          file.get_by_number(1 + pick(int(records_.empty() ? 1 : records_.rbegin()->first)));
        }
        break;
    }
  }
  EXPECT_EQ(file.records(), int64_t(records_.size()));
}

INSTANTIATE_TEST_SUITE_P(Orders, Model, ::testing::Combine(kBothStores, ::testing::Values(BY_CODE, BY_GROUP)),
                         [](const auto& instance) {
                           // The second parameter is a bare KeyId without a name of its own, so
                           // the suffix that keeps the test names apart is chosen here.
                           return store_name(std::get<0>(instance.param)) +
                                  (std::get<1>(instance.param) == BY_CODE ? "_Key" : "_Index");
                         });

INSTANTIATE_TEST_SUITE_P(Stores, Loops, kBothStores, store_only_name);

}  // namespace
}  // namespace kel::records::testing
