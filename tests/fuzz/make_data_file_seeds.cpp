// Writes the seed corpus of data_file_open_fuzz into the directory given: software
// files as the program makes them (empty, with records, with a key to rebuild,
// after an interrupted BUILD), with pages of 512 bytes so that the fuzzer's inputs
// stay small. Run it again after a change of the stored format.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/records.h"
#include "services/records/error_state.h"
#include "services/records/indexed_file.h"

namespace {

namespace fs = std::filesystem;
using kel::data::REG;

void sql(const std::string& path, const std::string& statements) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void make(const fs::path& dir, const std::string& name, int records, const std::string& damage) {
  const std::string path = (dir / name).string();
  fs::remove(path);
  {
    kel::records::IndexedFile file(kel::data::reg_layout(), &REG, path);
    file.create();
    for (int i = 0; i < records; ++i) {
      file.clear();
      REG.NICKNAME = "P" + std::to_string(i);
      REG.PRODUCT = "Product " + std::to_string(i);
      REG.AUTHOR = i % 2 ? "borland" : "MS";
      REG.CATEGORY = i % 3 ? "WP" : "sp";
      REG.USERS = int16_t(i);
      REG.PURCHASECOST = 100 * i;
      file.add();
    }
  }
  sql(path, "PRAGMA journal_mode = DELETE; PRAGMA page_size = 512; VACUUM; " + damage +
                "; PRAGMA journal_mode = WAL");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  fs::create_directories(dir);
  make(dir, "empty.dat", 0, "");
  make(dir, "records.dat", 12, "");
  make(dir, "dropped_index.dat", 12, "DROP INDEX REG_BY_AUTHOR");
  make(dir, "interrupted_build.dat", 12, "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'");
  make(dir, "duplicate_keys.dat", 12,
       "DROP INDEX REG_BY_NICKNAME; UPDATE REG SET NICKNAME = 'P1' WHERE NICKNAME = 'P2';"
       "UPDATE kelvanor SET value = 'rebuild' WHERE name = 'keys'");
  return 0;
}
