// A layout whose every field is part of each key (as the installations are): its key
// indexes hold the records, so a walk in key order reads them alone, and triggers
// keep each key's values unique where the index no longer can.
#include "item_file.h"

namespace kel::records::testing {
namespace {

#pragma pack(push, 1)
struct Pair {
  Str<4> LEFT;
  Str<4> RIGHT;
};
#pragma pack(pop)

constexpr KeyId BY_LEFT = 0;
constexpr KeyId BY_RIGHT = 1;

const Layout& pair_layout() {
  static const Layout l{"PAR",
                        "PAIRS.DAT",
                        sizeof(Pair),
                        {{"LEFT", FieldType::String, 0, 4}, {"RIGHT", FieldType::String, 4, 4}},
                        {{"BY_LEFT", true, {0, 1}}, {"BY_RIGHT", true, {1, 0}}}};
  return l;
}

class CoveringKey : public ::testing::Test {
 protected:
  void SetUp() override {
    file.create();
    ASSERT_EQ(errorcode(), 0) << error();
  }
  int add(const char* left, const char* right) {
    file.clear();
    pair.LEFT = left;
    pair.RIGHT = right;
    file.add();
    return errorcode();
  }
  // Every record in the order of `key`, as "LEFT/RIGHT" with the fields' own case.
  std::vector<std::string> walk(KeyId key) {
    std::vector<std::string> seen;
    file.set(key);
    while (!file.eof()) {
      file.next();
      if (errorcode() != 0) break;
      seen.push_back(std::string(pair.LEFT.trimmed()) + "/" + std::string(pair.RIGHT.trimmed()));
    }
    return seen;
  }

  TempDir dir;
  Pair pair;
  IndexedFile file{pair_layout(), &pair, "PAIRS.DAT"};
};

TEST_F(CoveringKey, WalksGiveTheFieldsAsWrittenInEachKeysOrder) {
  ASSERT_EQ(add("b", "Y"), 0);
  ASSERT_EQ(add("A", "z"), 0);
  ASSERT_EQ(add("a", "x"), 0);
  EXPECT_EQ(walk(BY_LEFT), (std::vector<std::string>{"a/x", "A/z", "b/Y"}));
  EXPECT_EQ(walk(BY_RIGHT), (std::vector<std::string>{"a/x", "b/Y", "A/z"}));
  const std::string plan = sql("PAIRS.DAT", "EXPLAIN QUERY PLAN SELECT RECNO, LEFT, RIGHT FROM PAR ORDER BY BY_RIGHT");
  EXPECT_NE(plan.find("COVERING INDEX PAR_BY_RIGHT"), std::string::npos) << plan;
}

// A value already held, in another case or the same, is refused by ADD, PUT and
// another program alike, with nothing written.
TEST_F(CoveringKey, EachKeysValuesStayUnique) {
  ASSERT_EQ(add("ab", "cd"), 0);
  ASSERT_EQ(add("ef", "gh"), 0);
  EXPECT_EQ(add("AB", "CD"), kDuplicateKey);
  EXPECT_EQ(add("ab", "cd"), kDuplicateKey);
  file.set(BY_LEFT);
  file.next();
  file.next();  // ef/gh
  pair.LEFT = "Ab";
  pair.RIGHT = "cD";
  file.put();
  EXPECT_EQ(errorcode(), kDuplicateKey);
  pair.LEFT = "ef";
  pair.RIGHT = "GH";  // its own value in another case
  file.put();
  EXPECT_EQ(errorcode(), 0);
  file.close();
  sql("PAIRS.DAT", "INSERT INTO PAR (LEFT, RIGHT, BY_LEFT, BY_RIGHT) VALUES ('AB', 'CD', CAST('AB  CD  ' AS "
                   "BLOB), CAST('CD  AB  ' AS BLOB))");
  EXPECT_EQ(sql("PAIRS.DAT", "SELECT count(*) FROM PAR"), "2\n");
}

// Duplicates another program made, with the triggers gone or behind key columns it
// left stale: BUILD finds them (40) and leaves the key absent, as it does for a
// plain unique index.
TEST_F(CoveringKey, BuildFindsDuplicatesTheIndexCannotTell) {
  const char* kOtherPrograms[] = {
      "DROP TRIGGER PAR_BY_LEFT_unique_INSERT; DROP TRIGGER PAR_BY_RIGHT_unique_INSERT; "
      "INSERT INTO PAR (LEFT, RIGHT, BY_LEFT, BY_RIGHT) VALUES ('AB', 'CD', x'00', x'00')",
      "UPDATE PAR SET LEFT = 'AB' WHERE LEFT = 'ef'",
  };
  for (const char* other : kOtherPrograms) {
    SCOPED_TRACE(other);
    file.close();
    std::filesystem::remove("PAIRS.DAT");
    file.create();
    ASSERT_EQ(add("ab", "cd"), 0);
    ASSERT_EQ(add("ef", "cd"), 0);
    file.close();
    sql("PAIRS.DAT", other);
    file.open();
    if (errorcode() == 0) {
      ASSERT_TRUE(file.written_elsewhere());
    }
    file.build();
    EXPECT_EQ(errorcode(), kDuplicateKey);
  }
}

// A file made before the covering form keeps its plain indexes: it opens and reads
// as it is, and BUILD gives it the covering form.
TEST_F(CoveringKey, AFileWithPlainIndexesReadsAndBuildMakesThemCovering) {
  ASSERT_EQ(add("b", "y"), 0);
  ASSERT_EQ(add("a", "z"), 0);
  file.close();
  sql("PAIRS.DAT",
      "DROP INDEX PAR_BY_LEFT; DROP INDEX PAR_BY_RIGHT; DROP TRIGGER PAR_BY_LEFT_unique_INSERT; "
      "DROP TRIGGER PAR_BY_LEFT_unique_UPDATE; DROP TRIGGER PAR_BY_RIGHT_unique_INSERT; "
      "DROP TRIGGER PAR_BY_RIGHT_unique_UPDATE; "
      "CREATE UNIQUE INDEX \"PAR_BY_LEFT\" ON \"PAR\" (\"BY_LEFT\"); "
      "CREATE UNIQUE INDEX \"PAR_BY_RIGHT\" ON \"PAR\" (\"BY_RIGHT\")");
  file.open();
  ASSERT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(walk(BY_RIGHT), (std::vector<std::string>{"b/y", "a/z"}));
  EXPECT_TRUE(file.written_elsewhere());
  file.build();
  ASSERT_EQ(errorcode(), 0);
  EXPECT_FALSE(file.written_elsewhere());
  EXPECT_EQ(walk(BY_LEFT), (std::vector<std::string>{"a/z", "b/y"}));
  file.close();
  EXPECT_EQ(sql("PAIRS.DAT", "SELECT sql FROM sqlite_master WHERE name = 'PAR_BY_LEFT'"),
            "CREATE UNIQUE INDEX \"PAR_BY_LEFT\" ON \"PAR\" (\"BY_LEFT\", \"LEFT\", \"RIGHT\")\n");
}

}  // namespace
}  // namespace kel::records::testing
