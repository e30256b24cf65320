// What OPEN makes of the files it may find on disk, and BUILD of damaged keys.
#include <fstream>
#include <functional>

#include "item_file.h"

namespace kel::records::testing {
namespace {

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of the item layout with three records, closed.
void make_items(const std::string& path) {
  Item item;
  IndexedFile f(item_layout(), &item, path);
  f.create();
  for (const char* c : {"A", "B", "C"}) {
    f.clear();
    item.CODE = c;
    item.NAME = c;
    f.add();
  }
}

struct OpenCase {
  const char* name;
  std::function<void(const std::string&)> make;
  int code;
  bool left_open;
};

const OpenCase kOpens[] = {
    {"missing file", [](const std::string&) {}, kFileNotFound, false},
    {"empty file", [](const std::string& p) { write_bytes(p, ""); }, kInvalidDataFile, false},
    {"text file", [](const std::string& p) { write_bytes(p, "CATEGORY,DESCRIPTION\r\nAB,Accounting\r\n"); },
     kInvalidDataFile, false},
    {"another program's database",
     [](const std::string& p) {
       sqlite3* db;
       sqlite3_open(p.c_str(), &db);
       sqlite3_exec(db, "CREATE TABLE ITM (x); INSERT INTO ITM VALUES (1)", nullptr, nullptr, nullptr);
       sqlite3_close(db);
     },
     kInvalidDataFile, false},
    {"NULLs in the kelvanor table",
     [](const std::string& p) {
       make_items(p);
       sql(p,
           "CREATE TABLE saved AS SELECT * FROM kelvanor; DROP TABLE kelvanor; CREATE TABLE kelvanor (name, value);"
           "INSERT INTO kelvanor SELECT * FROM saved; DROP TABLE saved; INSERT INTO kelvanor VALUES (NULL, NULL);"
           "UPDATE kelvanor SET value = NULL WHERE name = 'layout'");
     },
     kInvalidRecordDeclaration, false},
    {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }, kAccessDenied, false},
    {"truncated file",
     [](const std::string& p) {
       make_items(p);
       std::filesystem::resize_file(p, 1000);
     },
     kInvalidDataFile, false},
    {"another record layout",
     [](const std::string& p) {
       Layout other = item_layout();
       other.fields[2].length = 19;
       char buffer[64];
       IndexedFile f(other, buffer, p);
       f.create();
     },
     kInvalidRecordDeclaration, false},
    {"dropped key index",
     [](const std::string& p) {
       make_items(p);
       sql(p, "DROP INDEX ITM_BY_CODE");
     },
     kKeysMustBeRebuilt, true},
    {"key index made non-unique",
     [](const std::string& p) {
       make_items(p);
       sql(p, "DROP INDEX ITM_BY_CODE; CREATE INDEX ITM_BY_CODE ON ITM (BY_CODE)");
     },
     kKeysMustBeRebuilt, true},
    {"interrupted rebuild",
     [](const std::string& p) {
       make_items(p);
       sql(p, "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'");
     },
     kKeysMustBeRebuilt, true},
    // Root ignores file modes, so the file is read-only by having no write permission
    // at all, which OPEN honours for every user as DOS honours its read-only flag.
    {"read-only file",
     [](const std::string& p) {
       make_items(p);
       chmod(p.c_str(), 0444);
     },
     kReadOnly, false},
};

class OpenResults : public ::testing::TestWithParam<OpenCase> {
 protected:
  TempDir dir;
  Item item;
};

TEST_P(OpenResults, CodeAndState) {
  GetParam().make("ITEMS.DAT");
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  EXPECT_EQ(errorcode(), GetParam().code) << error();
  EXPECT_EQ(f.is_open(), GetParam().left_open);
  if (f.is_open()) {
    f.get_by_number(1);  // only BUILD may be used
    EXPECT_EQ(errorcode(), kKeysMustBeRebuilt);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenResults, ::testing::ValuesIn(kOpens),
                         [](const auto& instance) { return case_name(instance.param.name); });

TEST(OpenResults, OpenTwiceGives51) {
  TempDir dir;
  make_items("ITEMS.DAT");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  ASSERT_EQ(errorcode(), 0);
  f.open();
  EXPECT_EQ(errorcode(), kFileAlreadyOpen);
  EXPECT_TRUE(f.is_open());
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The page of the file where the table's b-tree starts.
int64_t table_root(const std::string& path) {
  return std::stoll(sql(path, "SELECT rootpage FROM sqlite_master WHERE name = 'ITM'"));
}

// Items enough for the table to need a b-tree of more than one level.
void make_many_items(const std::string& path) {
  Item item;
  IndexedFile f(item_layout(), &item, path);
  f.create();
  for (int i = 0; i < 600; ++i) {
    f.clear();
    item.CODE = std::to_string(i);
    item.NAME = std::string(19, 'x') + std::to_string(i % 10);
    item.GROUP = std::to_string(i);
    f.add();
  }
}

// A damaged b-tree: the table's root page names itself as its last child, a loop
// that a walk of the tree must not follow for ever. With a key index dropped, so
// that OPEN hands the file to BUILD.
void make_looping_tree(const std::string& path) {
  make_many_items(path);
  sql(path, "DROP INDEX ITM_BY_CODE");
  int64_t root = table_root(path);
  std::string bytes = read_bytes(path);
  const size_t page = 4096 * size_t(root - 1);
  ASSERT_EQ(uint8_t(bytes[page]), 0x05) << "the root is an interior page";
  for (int i = 0; i < 4; ++i) bytes[page + 8 + i] = char(uint8_t(uint32_t(root) >> (24 - 8 * i)));
  write_bytes(path, bytes);
}

struct RefusedCase {
  const char* name;
  std::function<void(const std::string&)> make;
  int code;  // of OPEN, and of BUILD after it
};

const RefusedCase kRefused[] = {
    {"text", [](const std::string& p) { write_bytes(p, "not a data file\r\n"); }, kInvalidDataFile},
    {"another layout in rollback journal mode",
     [](const std::string& p) {
       Layout other = item_layout();
       other.fields[2].length = 19;
       char buffer[64];
       IndexedFile(other, buffer, p).create();
       sql(p, "PRAGMA journal_mode = DELETE");
     },
     kInvalidRecordDeclaration},
    {"a table without a column of the layout",
     [](const std::string& p) {
       make_items(p);
       sql(p, "PRAGMA journal_mode = DELETE; ALTER TABLE ITM DROP COLUMN TOTAL");
     },
     kInvalidDataFile},
    // A writer's OPEN adds the history table to a file made before it: not to this one.
    {"a table without a column of the layout, made before the history",
     [](const std::string& p) {
       make_items(p);
       sql(p, "PRAGMA journal_mode = DELETE; DROP TABLE kelvanor_history; ALTER TABLE ITM DROP COLUMN TOTAL");
     },
     kInvalidDataFile},
    // Named so in the table's own text only, its indexes as made: the walks' queries,
    // which name the record number, could not be made on it.
    {"a table whose record number is named otherwise",
     [](const std::string& p) {
       make_items(p);
       sql(p,
           "PRAGMA journal_mode = DELETE; PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
           "replace(sql, '\"RECNO\" INTEGER', '\"REBNO\" INTEGER') WHERE name = 'ITM'");
     },
     kInvalidDataFile},
    {"a b-tree that loops", make_looping_tree, kInvalidDataFile},
};

class RefusedFiles : public ::testing::TestWithParam<RefusedCase> {};

// Refused by OPEN, or by the BUILD that a 46 leads to: the file byte for byte as it
// was, and nothing left beside it.
TEST_P(RefusedFiles, AreLeftAsTheyWere) {
  TempDir dir;
  GetParam().make("ITEMS.DAT");
  const std::string before = read_bytes("ITEMS.DAT");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  if (errorcode() == kKeysMustBeRebuilt) f.build();
  EXPECT_EQ(errorcode(), GetParam().code) << error();
  f.close();
  EXPECT_EQ(read_bytes("ITEMS.DAT"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedFiles, ::testing::ValuesIn(kRefused),
                         [](const auto& instance) { return case_name(instance.param.name); });

TEST(Build, RestoresDroppedKeysFromTheRecords) {
  TempDir dir;
  make_items("ITEMS.DAT");
  // The key column is stale as well as the index gone: BUILD recomputes both.
  sql("ITEMS.DAT", "DROP INDEX ITM_BY_CODE; UPDATE ITM SET BY_CODE = x'00' WHERE CODE = 'B'");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  ASSERT_EQ(errorcode(), kKeysMustBeRebuilt);
  f.build();
  EXPECT_EQ(errorcode(), 0);
  f.close();
  f.open();
  ASSERT_EQ(errorcode(), 0);
  EXPECT_EQ(f.records(), 3);
  item.CODE = "b";
  f.get(BY_CODE);
  EXPECT_EQ(errorcode(), 0);
  EXPECT_EQ(f.pointer(), 2);
}

TEST(Build, OpensAClosedFileFirst) {
  TempDir dir;
  make_items("ITEMS.DAT");
  sql("ITEMS.DAT", "DROP INDEX ITM_BY_NAME_GROUP");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.build();
  EXPECT_EQ(errorcode(), 0);
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(f.records(), 3);
}

TEST(Build, DuplicateValuesGive40AndTheKeyStaysToRebuild) {
  TempDir dir;
  make_items("ITEMS.DAT");
  sql("ITEMS.DAT", "DROP INDEX ITM_BY_CODE; UPDATE ITM SET CODE = 'a' WHERE CODE = 'B'");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  f.build();
  EXPECT_EQ(errorcode(), kDuplicateKey);
  EXPECT_TRUE(f.is_open());
  f.add();  // a key that cannot hold refuses every other use
  EXPECT_EQ(errorcode(), kKeysMustBeRebuilt);
  EXPECT_EQ(sql("ITEMS.DAT", "SELECT count(*) FROM ITM"), "3\n");
}

TEST(Build, OneIndexLeavesTheFileSound) {
  TempDir dir;
  make_items("ITEMS.DAT");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  f.build(BY_GROUP);
  EXPECT_EQ(errorcode(), 0);
  f.set(BY_GROUP);
  f.next();
  EXPECT_EQ(errorcode(), 0);
  f.close();
  f.open();
  EXPECT_EQ(errorcode(), 0);
}

}  // namespace
}  // namespace kel::records::testing
