// A small layout of its own for the record service tests, and a fixture that gives
// each test a fresh file in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "services/fixed_string.h"
#include "support/scratch_dir.h"
#include "services/records/database_setting.h"
#include "services/records/error_state.h"
#include "services/records/indexed_file.h"

namespace kel::records::testing {

#pragma pack(push, 1)
struct Item {
  Str<4> CODE;
  Str<8> GROUP;
  Str<20> NAME;
  Short COUNT;
  Long TOTAL;
};
#pragma pack(pop)

// BY_CODE a key, BY_GROUP an index, BY_NAME_GROUP a key of two components.
constexpr KeyId BY_CODE = 0;
constexpr KeyId BY_GROUP = 1;
constexpr KeyId BY_NAME_GROUP = 2;

inline const Layout& item_layout() {
  static const Layout l{"ITM",
                        "ITEMS.DAT",
                        sizeof(Item),
                        {{"CODE", FieldType::String, 0, 4},
                         {"GROUP", FieldType::String, 4, 8},
                         {"NAME", FieldType::String, 12, 20},
                         {"COUNT", FieldType::Short, 32, 2},
                         {"TOTAL", FieldType::Long, 34, 4}},
                        {{"BY_CODE", true, {0}}, {"BY_GROUP", false, {1}}, {"BY_NAME_GROUP", true, {2, 1}}}};
  return l;
}

// The working directory of a test: a fresh temporary directory, removed afterwards.
// A fresh current directory for one test.
using TempDir = kel::test_support::ScratchDir;

// Record n's code: four characters in base 36, which sort as the numbers do (for
// files of up to 36^4 records).
inline std::string code_of(int n) {
  std::string code(4, '0');
  for (int i = 3; i >= 0; --i, n /= 36) code[size_t(i)] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36];
  return code;
}

// Runs SQL on a file through a connection of its own, as another program would.
inline std::string sql(const std::string& path, const std::string& statement) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string out;
  sqlite3_exec(
      db, statement.c_str(),
      [](void* o, int n, char** values, char**) {
        auto& s = *static_cast<std::string*>(o);
        for (int i = 0; i < n; ++i) s += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
        s += "\n";
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

// A test name made of a case's description.
inline std::string case_name(std::string_view description) {
  std::string out;
  for (char c : description) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

// Runs SQL on the test server through a connection of its own, as another user
// would; its rows as sql() gives them, or the error message.
inline std::string pg_sql(const std::string& statement) {
  PGconn* conn = PQconnectdb(std::getenv("KELVANOR_TEST_DATABASE"));
  PGresult* r = PQexec(conn, ("SET client_min_messages = warning; " + statement).c_str());
  std::string out;
  if (PQresultStatus(r) == PGRES_TUPLES_OK) {
    for (int row = 0; row < PQntuples(r); ++row) {
      for (int col = 0; col < PQnfields(r); ++col) out += std::string(col ? "|" : "") + PQgetvalue(r, row, col);
      out += "\n";
    }
  } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    out = PQresultErrorMessage(r);
  }
  PQclear(r);
  PQfinish(conn);
  return out;
}

// Points the data files at a fresh schema of the test server, for the test's life.
class PostgresSchema {
 public:
  PostgresSchema() {
    static std::atomic<int> made{0};
    name_ = "test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
    use_database(std::getenv("KELVANOR_TEST_DATABASE"), name_);
  }
  ~PostgresSchema() {
    use_database("", "kelvanor");
    pg_sql("DROP SCHEMA IF EXISTS \"" + name_ + "\" CASCADE");
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The stores the record-service contract runs on, from this one harness: each case
// is registered once for every store it applies to (kBothStores, kFilesOnly,
// kServerOnly) and named after it. On the server a case runs in a fresh schema of
// the test server that KELVANOR_TEST_DATABASE names (scripts/with-test-server);
// without one the server's cases skip.
enum class Store { sqlite, postgres };

inline const auto kBothStores = ::testing::Values(Store::sqlite, Store::postgres);
inline const auto kFilesOnly = ::testing::Values(Store::sqlite);
inline const auto kServerOnly = ::testing::Values(Store::postgres);

inline std::string store_name(Store store) { return store == Store::sqlite ? "sqlite" : "postgres"; }

// The name of a case of a table on a store: "<store>_<the case's name>".
template <class Case>
std::string store_case_name(const ::testing::TestParamInfo<std::tuple<Store, Case>>& info) {
  return store_name(std::get<0>(info.param)) + "_" + case_name(std::get<1>(info.param).name);
}

inline std::string store_only_name(const ::testing::TestParamInfo<Store>& info) { return store_name(info.param); }

// The data files of a test on `store`, for the test's life: the SQLite files of the
// current directory, or a fresh schema of the test server. False when there is no
// test server to use.
class TestStore {
 public:
  bool use(Store store) {
    if (store == Store::postgres) {
      if (!std::getenv("KELVANOR_TEST_DATABASE")) return false;
      server.emplace();
    }
    return true;
  }
  std::optional<PostgresSchema> server;
};

#define USE_STORE_OR_SKIP(test_store, store) \
  if (!(test_store).use(store)) GTEST_SKIP() << "no test server (scripts/with-test-server)"

// A fresh file of the items on a store, created and open.
class ItemFileTest : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "ITEMS.DAT";

  void start(Store store) {
    USE_STORE_OR_SKIP(test_store, store);
    file.create();
    ASSERT_EQ(errorcode(), 0) << error();
  }

  void TearDown() override { file.close(); }

  // Adds a record; returns its number (0 when refused).
  int64_t add(std::string_view code, std::string_view group = "", std::string_view name = "") {
    file.clear();
    item.CODE = code;
    item.GROUP = group;
    item.NAME = name.empty() ? code : name;
    file.add();
    return errorcode() == 0 ? file.pointer() : 0;
  }

  // Runs SQL on the file's store as another program would (on the test schema).
  std::string stored(const std::string& statement) const {
    const std::optional<PostgresSchema>& server = test_store.server;
    return server ? pg_sql("SET search_path TO \"" + server->name() + "\"; " + statement) : sql(kPath, statement);
  }

  std::string code() const { return std::string(item.CODE.trimmed()); }

  // The codes NEXT reads until EOF, from the present position.
  std::vector<std::string> codes_to_end() {
    std::vector<std::string> out;
    while (!file.eof()) {
      file.next();
      if (errorcode() != 0) break;
      out.push_back(code());
    }
    return out;
  }

  TempDir dir;
  TestStore test_store;
  Item item;
  IndexedFile file{item_layout(), &item, kPath};
};

// The contract's plain cases, one per store.
class ItemFile : public ItemFileTest, public ::testing::WithParamInterface<Store> {
 protected:
  void SetUp() override { start(GetParam()); }
};

// The cases of a table, each once per store: param() is the case.
template <class Case>
class ItemFileCases : public ItemFileTest, public ::testing::WithParamInterface<std::tuple<Store, Case>> {
 protected:
  void SetUp() override { start(std::get<0>(this->GetParam())); }
  const Case& param() const { return std::get<1>(this->GetParam()); }
};

}  // namespace kel::records::testing
