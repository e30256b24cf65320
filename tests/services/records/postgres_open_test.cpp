// What OPEN makes of the tables it may find in a server schema, and BUILD of
// damaged keys there: the codes a damaged or foreign file gives.
#include "item_file.h"

namespace kel::records::testing {
namespace {

struct OpenCase {
  const char* name;
  const char* damage;  // SQL run in the schema after the file was made with A, B, C
  int code;
  int build_code;  // when code is 46: what BUILD gives (then OPEN gives 0)
};

// in_schema replaces the words current_schema and reader in the SQL. A build_code of 0 beside any
// code but 46 is not looked at. In the duplicates row, 'a' folds to the key value A already has,
// so BUILD cannot make the key unique.
const OpenCase kOpens[] = {
    {"no table", "DROP TABLE \"ITM\"", kFileNotFound, 0},
    {"another program's table", "DROP TABLE kelvanor", kInvalidDataFile, 0},
    {"another schema version", "UPDATE kelvanor SET value = '2' WHERE name = 'schema'", kInvalidDataFile, 0},
    {"another layout", "UPDATE kelvanor SET value = 'ITM 1' WHERE name = 'layout'", kInvalidRecordDeclaration, 0},
    {"an interrupted build", "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'", kKeysMustBeRebuilt, kOk},
    {"a dropped index", "DROP INDEX \"ITM_BY_CODE\"", kKeysMustBeRebuilt, kOk},
    {"a key column another tool wrote",
     "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'; UPDATE \"ITM\" SET \"BY_CODE\" = '\\x5a5a5a5a' "
     "WHERE \"CODE\" = 'B'",
     kKeysMustBeRebuilt, kOk},
    {"duplicates a key must refuse",
     "DROP INDEX \"ITM_BY_CODE\"; UPDATE \"ITM\" SET \"CODE\" = 'a' WHERE \"CODE\" = 'B'", kKeysMustBeRebuilt,
     kDuplicateKey},
    {"a user who may only read",
     "CREATE ROLE reader LOGIN; GRANT USAGE ON SCHEMA current_schema TO reader; "
     "GRANT SELECT ON ALL TABLES IN SCHEMA current_schema TO reader",
     kReadOnly, 0},
};

class PostgresOpen : public ::testing::TestWithParam<std::tuple<Store, OpenCase>> {
 protected:
  void SetUp() override { USE_STORE_OR_SKIP(test_store, std::get<0>(GetParam())); }
  const OpenCase& param() const { return std::get<1>(GetParam()); }
  // This also runs after a skipped SetUp, when there may be no server. The role's grants go first,
  // because PostgreSQL refuses to drop a role that still holds privileges.
  void TearDown() override {
    if (param().code == kReadOnly && test_store.server) pg_sql("DROP OWNED BY " + reader() + "; DROP ROLE " + reader());
  }
  // Roles belong to the whole server: one of this test's own.
  static std::string reader() { return "reader_" + std::to_string(::getpid()); }
  static void replace_all(std::string& text, const std::string& word, const std::string& by) {
    // The search goes on after the inserted text: "reader" becomes "reader_123", which contains
    // the word again, and searching from the same place would never end.
    for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += by.size()) text.replace(at, word.size(), by);
  }
  void in_schema(std::string statement) {
    replace_all(statement, "current_schema", "\"" + schema() + "\"");
    replace_all(statement, "reader", reader());
    // The search path lets the cases name tables without a schema. A failed assertion leaves only
    // this function, so the caller wraps the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(pg_sql("SET search_path TO \"" + schema() + "\"; " + statement), "");
  }
  const std::string& schema() const { return test_store.server->name(); }
  TempDir dir;
  TestStore test_store;
};

TEST_P(PostgresOpen, CodeAndRepair) {
  Item item;
  {
    // The inner scope ends this object's use of the table before the damage is done to it.
    IndexedFile made(item_layout(), &item);
    made.create();
    ASSERT_EQ(errorcode(), 0) << error();
    for (const char* c : {"A", "B", "C"}) {
      made.clear();
      item.CODE = c;
      item.NAME = c;
      made.add();
    }
  }
  ASSERT_NO_FATAL_FAILURE(in_schema(param().damage));
  if (param().code == kReadOnly) {
    // The role exists only once the SQL above has run, and OPEN must connect as it to find that it
    // may only read.
    use_database(std::string(std::getenv("KELVANOR_TEST_DATABASE")) + " user=" + reader(), schema());
  }
  IndexedFile file(item_layout(), &item);
  file.open();
  EXPECT_EQ(errorcode(), param().code) << error();
  // Of these codes only 46 leaves the file open, so that BUILD can be called on it.
  EXPECT_EQ(file.is_open(), param().code == kKeysMustBeRebuilt);
  if (param().code != kKeysMustBeRebuilt) return;
  file.get_by_number(1);
  EXPECT_EQ(errorcode(), kKeysMustBeRebuilt);  // only BUILD may be used on it
  file.build();
  EXPECT_EQ(errorcode(), param().build_code) << error();
  if (param().build_code != kOk) return;
  // Opening again shows that the repair is in the schema and not just in this object's state.
  file.close();
  file.open();
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(file.records(), 3);
  // The read goes through the key column, so where that column was overwritten for B it succeeds
  // only if BUILD computed the value anew from CODE.
  item.CODE = "b";
  file.get(0);
  EXPECT_EQ(errorcode(), 0) << "the key of B is its own again";
}

INSTANTIATE_TEST_SUITE_P(Cases, PostgresOpen, ::testing::Combine(kServerOnly, ::testing::ValuesIn(kOpens)),
                         store_case_name<OpenCase>);

}  // namespace
}  // namespace kel::records::testing
