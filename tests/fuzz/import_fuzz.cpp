// The importer over any bytes, the whole CSV path from the file to the data files,
// checked only (dry run) and for real, against what an import promises: it never
// crashes or hangs; a dry run or a refused file leaves the five data files exactly
// as they were; an accepted file adds every row it holds to its file and touches
// nothing else, and each string it stored is made of bytes a form would take.
//
// The first byte of an input picks the table (its value mod 5) and the dry run (the
// next bit up); the rest is the CSV file. Each input starts from the same small
// inventory, made once.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "cli/data_files.h"
#include "cli/exit_status.h"
#include "cli/import.h"
#include "cli/tables.h"
#include "data/records.h"
#include "services/records/error_state.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
namespace data = kel::data;
namespace records = kel::records;

void require(bool ok) {
  if (!ok) std::abort();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Adds the record `fill` puts in the file's buffer.
template <typename Fill>
void add(records::IndexedFile& file, Fill fill) {
  file.clear();
  fill();
  file.add();
  require(records::errorcode() == records::kOk);
}

// The inventory every input starts from, in the directory "seed": two of each
// master record and an installation, so that references hold and keys collide.
void make_seed_files() {
  fs::create_directory("seed");
  require(chdir("seed") == 0);
  for (records::IndexedFile* file : data::data_files()) {
    file->create();
    require(records::errorcode() == records::kOk);
  }
  for (const char* code : {"WP", "DB"}) add(data::cat_file(), [&] { data::CAT.CATEGORY = code; data::CAT.DESCRIPTION = "Category"; });
  for (const char* nick : {"MSOFT", "BORLAND"}) add(data::pub_file(), [&] { data::PUB.NICKNAME = nick; data::PUB.FULLNAME = "Publisher"; });
  for (const char* nick : {"WORD", "DBASE"}) {
    add(data::reg_file(), [&] {
      data::REG.NICKNAME = nick;
      data::REG.PRODUCT = "Product";
      data::REG.LICENSE = "S";
      data::REG.AUTHOR = "MSOFT";
      data::REG.CATEGORY = "WP";
    });
  }
  for (const char* id : {"PC1", "PC2"}) add(data::use_file(), [&] { data::USE.SYSTEMID = id; data::USE.DESCRIPTION = "System"; });
  add(data::sbs_file(), [] { data::SBS.SOFTWARE = "WORD"; data::SBS.SYSTEMID = "PC1"; });
  data::close_all_files();
  require(chdir("..") == 0);
}

// The bytes of the five data files, closed.
std::array<std::string, 5> file_bytes() {
  std::array<std::string, 5> bytes;
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = read_file(std::string(data::data_files()[i]->layout().file_name));
  return bytes;
}

// The records of a file in record-number order, as one string of images.
std::string images(records::IndexedFile& file) {
  std::string out;
  file.set_file();
  while (!file.eof()) {
    file.next();
    require(records::errorcode() == records::kOk);
    out.append(file.buffer(), file.layout().record_length);
  }
  return out;
}

// The rows of the CSV file after its header, as the importer reads them.
long data_rows(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  require(in != nullptr);
  kel::cli::CsvReader csv(in);
  std::vector<std::string> fields;
  long line = 0, rows = -1;
  while (csv.next(fields, line)) ++rows;
  std::fclose(in);
  return rows;
}

bool typeable(uint8_t byte) { return byte >= 0x20 && byte != 0x7F && byte != 0xFF; }

// Every string field of the records from `from` on holds only typeable bytes.
void require_typeable(const records::Layout& layout, std::string_view all, size_t from) {
  for (size_t at = from * layout.record_length; at < all.size(); at += layout.record_length) {
    for (const records::FieldSpec& f : layout.fields) {
      if (f.type != records::FieldType::String) continue;
      for (size_t i = 0; i < f.length; ++i) require(typeable(uint8_t(all[at + f.offset + i])));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size == 0) return 0;
  // One directory for the whole run, entered for each input only, so that
  // libFuzzer's relative corpus paths keep working.
  static const kel::test_support::ScratchDir dir(kel::test_support::ScratchDir::kApart);
  const kel::test_support::CurrentDir in_dir(dir.path());
  // The files stay as the seed made them until an import writes to them.
  static bool changed = (make_seed_files(), true);
  if (changed) {
    for (const fs::directory_entry& e : fs::directory_iterator("seed")) {
      fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
    }
    for (const char* side : {"-wal", "-shm", "-journal"}) {
      for (records::IndexedFile* file : data::data_files()) fs::remove(std::string(file->layout().file_name) + side);
    }
  }
  const kel::cli::Table& table = kel::cli::tables()[input[0] % 5];
  const bool dry_run = (input[0] / 5) % 2 == 1;
  std::ofstream("in.csv", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(input + 1), std::streamsize(size - 1));

  const std::array<std::string, 5> before = file_bytes();
  require(kel::cli::open_data_files(kel::data::Access::ReadWrite).empty());
  std::array<std::string, 5> records_before;
  for (size_t i = 0; i < 5; ++i) records_before[i] = images(*data::data_files()[i]);
  const int status = kel::cli::import_table(table, "in.csv", {.dry_run = dry_run});
  require(status == kel::cli::kDone || status == kel::cli::kProblems || status == kel::cli::kFailed);
  const bool written = status == kel::cli::kDone && !dry_run;
  if (written) {
    // Every row went in after the records there were; the other files are as they were.
    for (size_t i = 0; i < 5; ++i) {
      records::IndexedFile& file = *data::data_files()[i];
      const std::string now = images(file);
      if (&file != &table.file()) {
        require(now == records_before[i]);
        continue;
      }
      const size_t had = records_before[i].size() / file.layout().record_length;
      require(now.size() == (had + size_t(data_rows("in.csv"))) * file.layout().record_length);
      require(now.compare(0, records_before[i].size(), records_before[i]) == 0);
      require_typeable(file.layout(), now, had);
    }
  }
  data::close_all_files();
  if (!written) require(file_bytes() == before);
  changed = written;
  return 0;
}
