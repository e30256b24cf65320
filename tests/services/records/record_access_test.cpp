// Reading and writing single records: GET, ADD, PUT, DELETE, DUPLICATE, CLEAR,
// RECORDS, REMOVE, and the text of the fields as it is stored.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "item_file.h"

namespace kel::records::testing {
namespace {

// One read that must find nothing. A null `code` sends the case to get_by_number(), so "number 0"
// with no code really asks for record 0, while "ZZ" goes through the key.
struct MissCase {
  const char* name;
  int64_t number;  // get_by_number(number), or get by key when 0 and `code` is set
  const char* code;
};

// The test adds three records and deletes the second, so 4 is the first number past the end and 2
// is a hole inside the range; both must miss in the same way.
const MissCase kMisses[] = {
    {"number 0", 0, nullptr},
    {"number beyond the end", 4, nullptr},
    {"negative number", -1, nullptr},
    {"deleted number", 2, nullptr},
    {"key value not on file", 0, "ZZ"},
};

class Misses : public ItemFileCases<MissCase> {};

TEST_P(Misses, Give35AndLeaveBufferAndNoCurrentRecord) {
  add("A");
  add("B");
  add("C");
  file.get_by_number(2);
  file.erase();
  // A good read first: record 1 is now current, so a pointer() of 0 further down can only come
  // from the failed read dropping it.
  file.get_by_number(1);
  // The buffer now differs from every record on file, so a miss that refilled it would show in the
  // byte comparison.
  item.NAME = "edited";
  if (param().code) item.CODE = param().code;
  // Copied after CODE is set, because the key to look for is passed in the buffer and has to
  // survive the miss as well.
  Item before = item;
  param().code ? file.get(BY_CODE) : file.get_by_number(param().number);
  EXPECT_EQ(errorcode(), kRecordNotFound);
  EXPECT_EQ(error(), "RECORD NOT FOUND");
  EXPECT_EQ(std::memcmp(&before, &item, sizeof item), 0);
  EXPECT_EQ(file.pointer(), 0);
  file.put();  // nothing to rewrite
  EXPECT_EQ(errorcode(), kRecordNotAvailable);
}

INSTANTIATE_TEST_SUITE_P(Cases, Misses, ::testing::Combine(kBothStores, ::testing::ValuesIn(kMisses)),
                         store_case_name<MissCase>);

class RecordAccess : public ItemFile {};

// No read stands between add() and put(), so the rewrite reaches record 2 only if add() made it
// current. The later read by number then proves which record was changed.
TEST_P(RecordAccess, AddMakesTheNewRecordCurrent) {
  add("A");
  int64_t n = add("B");
  EXPECT_EQ(n, 2);
  item.NAME = "changed";
  file.put();
  ASSERT_EQ(errorcode(), 0);
  file.get_by_number(2);
  EXPECT_EQ(item.NAME.trimmed(), "changed");
  file.erase();
  EXPECT_EQ(file.pointer(), 0);
  EXPECT_EQ(file.records(), 1);
}

TEST_P(RecordAccess, DuplicateIgnoresTheCurrentRecordOnly) {
  add("A", "G1", "one");
  add("B", "G1", "two");
  file.get_by_number(1);
  EXPECT_FALSE(file.duplicate(BY_CODE));  // its own unchanged key
  EXPECT_FALSE(file.duplicate());
  // The key compares without regard to case, so "b" collides with "B" of record 2.
  item.CODE = "b";
  EXPECT_TRUE(file.duplicate(BY_CODE));
  EXPECT_TRUE(file.duplicate());
  item.CODE = "A";
  item.NAME = "TWO";
  EXPECT_FALSE(file.duplicate(BY_CODE));
  EXPECT_TRUE(file.duplicate());  // BY_NAME_GROUP collides with record 2
  // Reading record 1 again restores its own values. The miss on number 0 then keeps them in the
  // buffer but drops the current record, so record 1 now counts as a duplicate of itself.
  file.get_by_number(1);
  file.get_by_number(0);  // no current record: every record counts
  EXPECT_TRUE(file.duplicate(BY_CODE));
  EXPECT_EQ(errorcode(), 0);
}

struct ClearCase {
  const char* name;
  int sign;
  char text_byte;
  int16_t count;
  int32_t total;
};

const ClearCase kClears[] = {
    {"blank", 0, ' ', 0, 0},
    {"highest", 1, '\xFF', INT16_MAX, INT32_MAX},
    {"lowest", -1, '\0', INT16_MIN, INT32_MIN},
};

class Clear : public ItemFileCases<ClearCase> {};

// The fields get other values first, so each one checked has something to overwrite. Text is
// compared over its full width, 4 and 20 bytes, since trimming would hide a byte left unfilled.
TEST_P(Clear, FillsEveryField) {
  item.CODE = "AB";
  item.COUNT = 7;
  item.TOTAL = -9;
  file.clear(param().sign);
  EXPECT_EQ(item.CODE.view(), std::string(4, param().text_byte));
  EXPECT_EQ(item.NAME.view(), std::string(20, param().text_byte));
  EXPECT_EQ(int16_t(item.COUNT), param().count);
  EXPECT_EQ(int32_t(item.TOTAL), param().total);
}

INSTANTIATE_TEST_SUITE_P(Signs, Clear, ::testing::Combine(kBothStores, ::testing::ValuesIn(kClears)),
                         store_case_name<ClearCase>);

// The records are added out of order, with "M" in the middle. A buffer of zero bytes must position
// before "\x01" and one of 0xFF bytes after "\xFE"; a bound that fell inside the order would read
// some other record.
TEST_P(RecordAccess, ClearedValuesBoundTheWholeOrder) {
  add("M");
  add("\xFE");
  add("\x01");
  file.clear(-1);
  file.set_value(BY_CODE);
  file.next();
  EXPECT_EQ(code(), "\x01");
  file.clear(1);
  file.set_value(BY_CODE);
  file.previous();
  EXPECT_EQ(code(), "\xFE");
}

TEST_P(RecordAccess, NumbersRoundTrip) {
  file.clear();
  item.CODE = "N";
  item.COUNT = -32768;
  item.TOTAL = 2147483647;
  file.add();
  // Closing, reopening and clearing the buffer make sure the two extremes come back from the store
  // and not from what was left in memory.
  file.close();
  file.open();
  file.clear();
  file.get_by_number(1);
  EXPECT_EQ(int16_t(item.COUNT), -32768);
  EXPECT_EQ(int32_t(item.TOTAL), 2147483647);
}

// Sixteen records of sixteen bytes cover all 256 values: chunk 10 holds 0xA0 to 0xAF. The last
// four places of NAME stay blank from clear() and must come back blank, even after a zero byte or
// a blank among the others.
TEST_P(RecordAccess, EveryByteValueRoundTripsThroughAStringField) {
  for (int chunk = 0; chunk < 16; ++chunk) {
    file.clear();
    item.CODE = std::to_string(chunk);
    for (int i = 0; i < 16; ++i) item.NAME.data[i] = char(chunk * 16 + i);
    file.add();
    ASSERT_EQ(errorcode(), 0) << chunk;
  }
  file.close();
  file.open();
  for (int chunk = 0; chunk < 16; ++chunk) {
    file.clear();
    file.get_by_number(chunk + 1);
    // The cast matters where char is signed: without it, bytes from 128 up would compare as
    // negative numbers.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(uint8_t(item.NAME.data[i]), chunk * 16 + i);
    EXPECT_EQ(item.NAME.view().substr(16), "    ");
  }
}

// Plain ASCII is copied in runs of eight: the first other byte may end a run at any
// place of the field.
TEST_P(RecordAccess, ABytePastAnAsciiRunOfAnyLengthRoundTrips) {
  // Each place of the 20-byte NAME is tried once: 0 leaves no run at all, 7 and 8 lie on either
  // side of the first eight bytes, and 16 to 19 fall in the rest that is shorter than eight. The
  // filling letter changes with the place, so mixed-up records would show too.
  for (int at = 0; at < 20; ++at) {
    file.clear();
    item.CODE = "P" + std::to_string(at);
    std::memset(item.NAME.data, 'a' + at % 26, 20);
    item.NAME.data[at] = '\x82';
    file.add();
    ASSERT_EQ(errorcode(), 0) << at;
  }
  file.close();
  file.open();
  for (int at = 0; at < 20; ++at) {
    file.get_by_number(at + 1);
    std::string expected(20, char('a' + at % 26));
    expected[size_t(at)] = '\x82';
    EXPECT_EQ(item.NAME.view(), expected) << at;
  }
}

class SqliteRecordAccess : public ItemFile {};

TEST_P(SqliteRecordAccess, StoredTextIsReadableUtf8WithoutTrailingBlanks) {
  // The literal is split before the "e" because a hex escape takes every hex digit that follows,
  // and would otherwise read the letter as part of the number.
  add("A", "", "Gr\x81\xE1""e \xB3 caf\x82");  // CP437: u-umlaut, sharp s, box line, e-acute
  EXPECT_EQ(stored("SELECT \"NAME\", length(\"GROUP\") FROM \"ITM\""), "Grüße │ café|0\n");
  // The check through the program's own query has already run by now, so a machine without the
  // shell skips only the look from outside.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 shell installed";
  FILE* shell = popen("sqlite3 ITEMS.DAT 'SELECT NAME FROM ITM'", "r");
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, shell), nullptr);
  pclose(shell);
  EXPECT_STREQ(line, "Grüße │ café\n");
}

// Four records are added, "a" is refused as the same key as "A", and one is deleted, which leaves
// 3. The count is asked again after reopening, when it can't rest on a tally kept while writing.
TEST_P(RecordAccess, RecordsCountsAcrossWritesAndReopening) {
  for (const char* c : {"A", "B", "C", "D"}) add(c);
  add("a");  // refused
  file.get_by_number(2);
  file.erase();
  EXPECT_EQ(file.records(), 3);
  file.close();
  file.open();
  EXPECT_EQ(file.records(), 3);
}

TEST_P(SqliteRecordAccess, RemoveRefusesAnOpenFileAndTakesTheSideFilesAlong) {
  add("A");
  IndexedFile::remove(kPath);
  EXPECT_EQ(errorcode(), kFileAlreadyOpen);
  file.close();
  IndexedFile::remove(kPath);
  EXPECT_EQ(errorcode(), 0);
  // An empty directory shows that whatever the store had put beside the data file went with it.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  IndexedFile::remove(kPath);
  EXPECT_EQ(errorcode(), kFileNotFound);
}

TEST_P(RecordAccess, ClosedFileGives37) {
  file.close();
  file.get_by_number(1);
  EXPECT_EQ(errorcode(), kFileNotOpen);
  file.add();
  EXPECT_EQ(errorcode(), kFileNotOpen);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordAccess, kBothStores, store_only_name);

// READ of a few fields of every record, as a report reads a looked-up file through.
struct FieldsCase {
  const char* name;
  std::vector<int> fields;  // places in the layout: CODE, GROUP, NAME, COUNT, TOTAL
};

const FieldsCase kFieldsCases[] = {
    {"one text field", {2}},
    {"the two numbers", {3, 4}},
    {"every field", {0, 1, 2, 3, 4}},
};

class ReadFields : public ItemFileCases<FieldsCase> {};

// Reads chosen fields of all records through a callback and compares them with copies kept while
// writing. The current record is set beforehand, so the end of the test can show that the pass
// left it and the buffer alone.
TEST_P(ReadFields, GiveEveryRecordsKeyValueAndTheFieldsAsOnFile) {
  std::map<std::string, Item> on_file;  // by the key value of BY_NAME_GROUP
  for (int n = 0; n < 40; ++n) {
    // Names count down while numbers count up, so key order and record order differ. Record 8 has
    // an empty name, and its group still completes its key.
    add(code_of(n), "g" + std::to_string(n % 3), n == 7 ? "" : "Name " + std::to_string(40 - n));
    item.COUNT = int16_t(n - 20);
    item.TOTAL = 100000 * n;
    file.put();
    ASSERT_EQ(errorcode(), 0) << error();
    // Taken after put(), so the copy holds the numbers just set as well as the texts.
    on_file[file.key_value(BY_NAME_GROUP)] = item;
  }
  file.get_by_number(5);
  const Item current = item;

  std::map<std::string, int> seen;
  // The image is addressed by the layout's offsets, like a whole record, but only the fields asked
  // for are compared. ASSERT_TRUE in here leaves the callback, not the test.
  file.read_fields(BY_NAME_GROUP, param().fields, [&](std::string_view key_value, const char* image) {
    const std::string key(key_value);
    ++seen[key];
    ASSERT_TRUE(on_file.count(key)) << key;
    for (int f : param().fields) {
      const FieldSpec& field = item_layout().fields[size_t(f)];
      EXPECT_EQ(std::string_view(image + field.offset, field.length),
                std::string_view(reinterpret_cast<const char*>(&on_file[key]) + field.offset, field.length))
          << key << " " << field.name;
    }
  });
  EXPECT_EQ(errorcode(), 0) << error();
  // Equal sizes rule out a missing record, and the count of 1 for each key rules out one given
  // twice.
  EXPECT_EQ(seen.size(), on_file.size());
  for (const auto& [key, times] : seen) EXPECT_EQ(times, 1) << key;
  // The buffer and the current record are as they were.
  EXPECT_EQ(std::memcmp(&item, &current, sizeof item), 0);
  item.NAME = "rewritten";
  file.put();
  EXPECT_EQ(errorcode(), 0);
  file.get_by_number(5);
  EXPECT_EQ(item.NAME.trimmed(), "rewritten");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFields, ::testing::Combine(kBothStores, ::testing::ValuesIn(kFieldsCases)),
                         store_case_name<FieldsCase>);

INSTANTIATE_TEST_SUITE_P(Stores, SqliteRecordAccess, kFilesOnly, store_only_name);

}  // namespace
}  // namespace kel::records::testing
