// The data-file opener on damaged files: OPEN (and the BUILD that a 46 leads to)
// never crashes or hangs on any bytes, and a file it refuses is left exactly as it
// was, with nothing beside it. A file it accepts is then read through every order.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/records.h"
#include "services/records/error_state.h"
#include "services/records/indexed_file.h"
#include "support/scratch_dir.h"

namespace {

namespace records = kel::records;
constexpr const char* kPath = "SWREG010.DAT";

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void require(bool ok) {
  if (!ok) std::abort();
}

// A bounded walk of every order, both ways, and the lookups a report makes.
void read_through(records::IndexedFile& file) {
  for (records::KeyId key = records::kRecordOrder; key < records::KeyId(file.layout().keys.size()); ++key) {
    file.set(key);
    for (int i = 0; i < 64 && !file.eof(); ++i) file.next();
    file.set(key);
    for (int i = 0; i < 8 && !file.bof(); ++i) file.previous();
    if (key >= 0) file.get(key);
  }
  file.records();
  file.get_by_number(1);
  file.duplicate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One directory for the whole run, entered for each input only, so that
  // libFuzzer's relative corpus paths keep working.
  static const kel::test_support::ScratchDir dir(kel::test_support::ScratchDir::kApart);
  const kel::test_support::CurrentDir in_dir(dir.path());
  for (const char* name : {"SWREG010.DAT-wal", "SWREG010.DAT-shm", "SWREG010.DAT-journal"}) unlink(name);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(kPath, std::ios::binary | std::ios::trunc) << bytes;

  kel::data::RegRecord buffer{};
  records::IndexedFile file(kel::data::reg_layout(), &buffer, kPath);
  file.open();
  int code = records::errorcode();
  const bool to_build = code == records::kKeysMustBeRebuilt;
  if (to_build) {
    file.build();
    code = records::errorcode();
  }
  // A file BUILD worked on is accepted even when a key found duplicates (40).
  const bool accepted = code == records::kOk || (to_build && code == records::kDuplicateKey);
  if (code == records::kOk) read_through(file);
  file.close();
  if (!accepted) {
    require(read_file(kPath) == bytes);
    require(std::distance(std::filesystem::directory_iterator("."), {}) == 1);
  }
  return 0;
}
