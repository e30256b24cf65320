// Realistic generated data sets for the benchmarks: publishers, categories, packages,
// systems/users and about ten installations per package, written as the five data
// files. The same shape always gives the same records.
#pragma once

#include <cstdint>
#include <string>

namespace kel::bench {

struct DatasetShape {
  int64_t packages;
  int64_t publishers;
  int64_t categories;
  int64_t systems;
  int installs_per_package;  // on average; no package is on one system twice
  // Package 0 is installed on this many systems instead (the first ones made);
  // 0: as many as the others. At most `systems`.
  int64_t first_package_installs = 0;

  int64_t first_installs() const { return first_package_installs ? first_package_installs : installs_per_package; }
  int64_t installations() const { return first_installs() + (packages - 1) * installs_per_package; }
};

// The shape whose installation file holds about `installations` records.
DatasetShape shape_for_installations(int64_t installations);

// The nickname of package n of `shape` (package 0 is the one `first_package_installs`
// is about).
std::string package_nickname(const DatasetShape& shape, int64_t n);

// Writes the five data files of `shape` into directory `dir` (which must exist),
// through the services' bulk load.
void write_dataset(const DatasetShape& shape, const std::string& dir);

// A directory holding the data set of `shape`, made on first use and kept in the
// temporary directory for later runs (kelvanor-bench-<packages>, and
// -first-<first_package_installs> when that is set). Benchmarks that
// write must put back what they change.
std::string dataset_dir(const DatasetShape& shape);

// shape_for_installations(installations) with package 0 on 10,000 systems, or on
// every system of a smaller set: the data set the installation-table and upkeep
// benchmarks share.
DatasetShape shape_with_big_package(int64_t installations);

// The size a benchmark runs at: KELVANOR_BENCH_RECORDS from the environment, else
// `fallback`.
int64_t bench_records(int64_t fallback = 1000000);

}  // namespace kel::bench
