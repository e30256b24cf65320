// The program's side of the benchmarks' whole-process comparisons (report_bench's
// BUILD and OPEN, records_bench's keyed walk), as a program of its own: linked as
// kelvanor is, it starts as kelvanor does. Run in a data set's directory with one
// of the arguments main() names.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/data_files.h"
#include "data/records.h"
#include "services/records/error_state.h"
#include "services/records/record_store.h"

namespace kel::bench {
namespace {

// The "ours" side of BUILD: the installation file opened and its keys rebuilt, as
// the screens do when another program wrote it.
int build_installation_keys() {
  records::IndexedFile& file = data::sbs_file();
  file.open();
  if (records::errorcode() != 0 || !file.written_elsewhere()) {
    std::fprintf(stderr, "bench_side: SWSBS010.DAT: %s\n",
                 records::errorcode() ? records::error().c_str() : "its keys are current; nothing to rebuild");
    return 3;
  }
  file.build();
  if (records::errorcode() != 0 || file.written_elsewhere()) {
    std::fprintf(stderr, "bench_side: BUILD of SWSBS010.DAT: %s\n", records::error().c_str());
    return 3;
  }
  file.close();
  return 0;
}

// The "ours" side of OPEN: the five files opened for reading, as a command that
// only reads opens them.
int open_data_files() {
  records::open_for_reading_only();
  if (const std::string why = cli::open_data_files(data::Access::ReadOnly); !why.empty()) {
    std::fprintf(stderr, "bench_side: %s\n", why.c_str());
    return 3;
  }
  data::close_all_files();
  return 0;
}

// The "ours" side of records_bench's keyed walk: the installation file by NEXT in
// the order of BY_SOFTWARE, each record's fields as the shell writes a row.
int walk_installations_by_software() {
  records::open_for_reading_only();  // as the commands that only read open their files
  records::IndexedFile& file = data::sbs_file();
  file.open();
  if (records::errorcode() != 0) {
    std::fprintf(stderr, "bench_side: SWSBS010.DAT: %s\n", records::error().c_str());
    return 3;
  }
  std::string out;
  int64_t read = 0;
  file.set(data::SBS_KEY::BY_SOFTWARE);
  for (file.next(); records::errorcode() == 0; file.next()) {
    out.append(data::SBS.SOFTWARE.trimmed()).append("|").append(data::SBS.SYSTEMID.trimmed()).append("\n");
    if (out.size() >= 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
    ++read;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (read != file.records()) {
    std::fprintf(stderr, "bench_side: %lld of %lld records walked\n", static_cast<long long>(read),
                 static_cast<long long>(file.records()));
    return 3;
  }
  return std::fflush(stdout) == 0 ? 0 : 3;
}

}  // namespace
}  // namespace kel::bench

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what == "--build-installation-keys") return kel::bench::build_installation_keys();
  if (what == "--open-data-files") return kel::bench::open_data_files();
  if (what == "--walk-installations-by-software") return kel::bench::walk_installations_by_software();
  std::fprintf(stderr,
               "usage: bench_side --build-installation-keys | --open-data-files | --walk-installations-by-software\n");
  return 2;
}
