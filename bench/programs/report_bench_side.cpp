// The program's side of report_bench's BUILD and OPEN, as a program of its own:
// linked as kelvanor is, it starts as kelvanor does. Run in a data set's directory
// with --build-installation-keys or --open-data-files.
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
    std::fprintf(stderr, "report_bench_side: SWSBS010.DAT: %s\n",
                 records::errorcode() ? records::error().c_str() : "its keys are current; nothing to rebuild");
    return 3;
  }
  file.build();
  if (records::errorcode() != 0 || file.written_elsewhere()) {
    std::fprintf(stderr, "report_bench_side: BUILD of SWSBS010.DAT: %s\n", records::error().c_str());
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
    std::fprintf(stderr, "report_bench_side: %s\n", why.c_str());
    return 3;
  }
  data::close_all_files();
  return 0;
}

}  // namespace
}  // namespace kel::bench

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what == "--build-installation-keys") return kel::bench::build_installation_keys();
  if (what == "--open-data-files") return kel::bench::open_data_files();
  std::fprintf(stderr, "usage: report_bench_side --build-installation-keys | --open-data-files\n");
  return 2;
}
