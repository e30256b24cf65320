// The change history beneath ADD, PUT and DELETE: each write leaves exactly its
// entry, with the record before and after, in its own transaction; a refused or
// undone write leaves none; an old file gains the table when a writer opens it.
#include "item_file.h"
#include "services/records/history.h"
#include "services/records/history_store.h"

namespace kel::records::testing {
namespace {

// Stands for one history row. An ADD has no before and a DELETE no after, so those stay nullopt
// instead of an empty field list.
struct Expected {
  const char* kind;
  const char* key;
  std::optional<std::string> before, after;
};

// A field list of the items: CODE, GROUP, NAME, COUNT, TOTAL.
std::string fields(const char* code, const char* group, const char* name, int count = 0, int total = 0) {
  // Numbers go in as decimal text and strings without their padding: CODE "A" in its four bytes
  // counts as "A".
  const char s = history::kSeparator;
  return std::string(code) + s + group + s + name + s + std::to_string(count) + s + std::to_string(total);
}

class History : public ItemFile {
 protected:
  std::vector<HistoryRow> entries() {
    std::vector<HistoryRow> rows;
    // EXPECT, since ASSERT cannot be used in a function that returns a value. Rows come newest
    // first, and the tests index them that way.
    EXPECT_EQ(read_history({&item_layout()}, 0, rows), kOk) << error();
    return rows;
  }
  bool has_history_table() const {
    // Schemas of other tests may hold a table of the same name, so the server query counts only
    // the one stored() put on the search path.
    return stored(test_store.server ? "SELECT count(*) FROM pg_tables WHERE tablename = 'kelvanor_history' AND "
                                      "schemaname = current_schema()"
                                    : "SELECT count(*) FROM sqlite_master WHERE name = 'kelvanor_history'") == "1\n";
  }
  void expect_entries(const std::vector<Expected>& expected) {
    const std::vector<HistoryRow> rows = entries();
    // Guards the indexing below. A failure here leaves this helper only, not the test that called
    // it.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rows[i].kind, expected[i].kind);
      EXPECT_EQ(rows[i].key, expected[i].key);
      EXPECT_EQ(rows[i].before, expected[i].before);
      EXPECT_EQ(rows[i].after, expected[i].after);
      EXPECT_EQ(rows[i].file, "ITM");
      EXPECT_EQ(rows[i].os_user, history::os_user());
      EXPECT_EQ(rows[i].command, history::command());
    }
  }
};

TEST_P(History, EachWriteLeavesExactlyItsEntryAndARefusedOneNone) {
  const int64_t a = add("A", "G1", "Apple");
  item.COUNT = -3;
  item.TOTAL = 70000;
  // Byte 8E is Ä in CP437; the history is expected to give it back as UTF-8.
  item.NAME = "\x8Epfel";  // CP437
  file.put();
  ASSERT_EQ(errorcode(), 0);
  add("A");  // refused: A is on file
  EXPECT_EQ(errorcode(), kDuplicateKey);
  add("B", "G2");
  // Leaves no entry, as the history is written by the services and not by the table. It also makes
  // the PUT below stale, hence 43.
  stored("UPDATE \"ITM\" SET \"NAME\" = 'other' WHERE \"CODE\" = 'B'");  // another program's write
  item.GROUP = "G3";
  file.put();
  EXPECT_EQ(errorcode(), kRecordHeld);
  item.CODE = "A";
  file.get(BY_CODE);
  file.erase();
  ASSERT_EQ(errorcode(), 0);
  expect_entries({
      {"DELETE", "A", fields("A", "G1", "Äpfel", -3, 70000), std::nullopt},
      {"ADD", "B", std::nullopt, fields("B", "G2", "B")},
      {"PUT", "A", fields("A", "G1", "Apple"), fields("A", "G1", "Äpfel", -3, 70000)},
      {"ADD", "A", std::nullopt, fields("A", "G1", "Apple")},
  });
  const std::vector<HistoryRow> rows = entries();
  // The entry of a deleted record still carries the number that ADD gave it.
  EXPECT_EQ(rows[0].number, a);
  EXPECT_NE(rows[0].change, rows[2].change) << "each write outside a scope is a change of its own";
  EXPECT_EQ(rows[0].db_user.empty(), !test_store.server) << "the server's session user on the server only";
}

TEST_P(History, ABatchInAScopeIsOneChangeAndAnUndoneOneLeavesNothing) {
  add("A", "G1");
  add("B", "G1");
  for (bool commit : {false, true}) {
    // Made anew in each round, so the undone batch and the committed one do not share a change.
    history::ChangeScope one_change;
    file.begin_writes();
    for (const char* code : {"A", "B"}) {
      item.CODE = code;
      file.get(BY_CODE);
      item.GROUP = "G2";
      file.put();
      ASSERT_EQ(errorcode(), 0);
    }
    // The first round undoes both PUTs and their entries with them; the second commits the same
    // two. The history then holds PUT B, PUT A, ADD B, ADD A, newest first.
    file.end_writes(commit);
    ASSERT_EQ(errorcode(), 0);
  }
  const std::vector<HistoryRow> rows = entries();
  ASSERT_EQ(rows.size(), 4u) << "two ADDs and the two committed PUTs";
  EXPECT_EQ(rows[0].change, rows[1].change);
  EXPECT_EQ(rows[0].kind, "PUT");
  EXPECT_EQ(rows[1].kind, "PUT");
  EXPECT_NE(rows[1].change, rows[2].change);
}

TEST_P(History, ALoadLeavesAnAddOfEachRecordAsASingleAddWrites) {
  add("A", "G1", "Single");
  // Copied out at once, because the vector from entries() is gone at the end of the statement.
  const std::string single = *entries().front().after;
  int n = 0;
  file.add_all([&](char* image) {
    // False ends the load without a record, so the callback runs four times for L0, L1 and L2.
    if (n == 3) return false;
    Item& i = *reinterpret_cast<Item*>(image);
    std::memset(image, ' ', sizeof(Item));
    i.CODE = "L" + std::to_string(n);
    i.GROUP = "G1";
    i.NAME = "\xEA" + std::to_string(n);  // CP437
    i.COUNT = int16_t(-n);
    i.TOTAL = 100000 * n;
    ++n;
    return true;
  });
  ASSERT_EQ(errorcode(), 0) << error();
  std::vector<HistoryRow> rows = entries();
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    // The load's last record is the newest: i = 0 finds L0 in rows[2], i = 2 finds L2 in rows[0].
    // The single ADD is rows[3].
    const HistoryRow& r = rows[size_t(2 - i)];
    const std::string code = "L" + std::to_string(i);
    EXPECT_EQ(r.kind, "ADD");
    EXPECT_EQ(r.key, code);
    EXPECT_EQ(r.after, fields(code.c_str(), "G1", ("Ω" + std::to_string(i)).c_str(), -i, 100000 * i));
    EXPECT_EQ(r.change, rows[0].change) << "a load is one change";
  }
  EXPECT_EQ(single, fields("A", "G1", "Single"));
}

TEST_P(History, APrunedHistoryKeepsTheNewerEntries) {
  add("A");
  add("B");
  // Ages A's entry to time 0, below the cutoff of 1 given to the prune, while B's keeps its
  // present time. The quotes matter on the server, which folds unquoted names to lower case.
  stored("UPDATE kelvanor_history SET \"AT\" = 0 WHERE \"KEY\" = 'A'");
  int64_t removed = 0;
  ASSERT_EQ(prune_history({&item_layout()}, 1, removed), kOk) << error();
  EXPECT_EQ(removed, 1);
  const std::vector<HistoryRow> rows = entries();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "B");
}

TEST_P(History, AFileWithoutTheTableReadsAsNoneAndGainsItWhenAWriterOpensIt) {
  add("A");
  file.close();
  stored("DROP TABLE kelvanor_history");
  // A missing table must read as kOk with no rows; entries() checks the status.
  EXPECT_EQ(entries().size(), 0u);
  EXPECT_FALSE(has_history_table()) << "reading made no table";
  file.open();
  EXPECT_TRUE(has_history_table());
  ASSERT_EQ(errorcode(), 0) << error();
  add("B");
  // A's entry went with the dropped table, so B's stands alone.
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].key, "B");
}

INSTANTIATE_TEST_SUITE_P(Stores, History, kBothStores, store_only_name);

// A server user who may only read: the history is theirs to read, not to prune.
class ServerReader : public History {
 protected:
  void TearDown() override {
    History::TearDown();
    // PostgreSQL refuses to drop a role that still holds grants, so DROP OWNED comes first. pg_sql
    // connects by the environment's setting, not as the reader.
    if (test_store.server) pg_sql("DROP OWNED BY " + reader() + "; DROP ROLE " + reader());
  }
  // Roles belong to the whole server, not to a schema, so the process number keeps parallel runs
  // apart.
  static std::string reader() { return "history_reader_" + std::to_string(::getpid()); }
};

TEST_P(ServerReader, ReadsTheHistoryAndCannotPruneIt) {
  add("A");
  const std::string schema = "\"" + test_store.server->name() + "\"";
  // The grant covers only tables that exist by now, the history table among them. An empty result
  // from pg_sql means success.
  ASSERT_EQ(pg_sql("CREATE ROLE " + reader() + " LOGIN; GRANT USAGE ON SCHEMA " + schema + " TO " + reader() +
                   "; GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO " + reader()),
            "");
  // In a libpq keyword string the later user wins, so the setting must be in keyword form, not a
  // URI. The schema's destructor resets it.
  use_database(std::string(std::getenv("KELVANOR_TEST_DATABASE")) + " user=" + reader(), test_store.server->name());
  ASSERT_EQ(entries().size(), 1u);
  int64_t removed = 0;
  // The cutoff lies past the present, so the entry is old enough to go and only the missing right
  // keeps it.
  EXPECT_NE(prune_history({&item_layout()}, history::now() + 1, removed), kOk);
  EXPECT_EQ(entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerReader, kServerOnly, store_only_name);

}  // namespace
}  // namespace kel::records::testing
