/*
 * Fills the benchmarks' record files from a handful of counts. A shape function turns a wanted
 * number of installations into those counts, write_dataset makes the five files through load, and
 * dataset_dir keeps them for later runs. References between files hold because both ends spell a
 * key through the same function. The loads share one fixed-seed generator, so adding or moving a
 * draw shifts the draws after it.
 */
#include "support/dataset.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>

#include "data/records.h"
#include "services/records/bulk_load.h"
#include "services/records/error_state.h"

namespace kel::bench {
namespace {

using data::CatRecord;
using data::PubRecord;
using data::RegRecord;
using data::SbsRecord;
using data::UseRecord;

const char* const kSyllables[] = {"MI", "CRO", "SOFT", "BOR", "LAND", "LO", "TUS", "NOV", "ELL", "COR",
                                  "EL", "SYM", "AN", "TEC", "DA", "TA", "WORD", "PER", "FECT", "QUE"};
const char* const kWords[] = {"Word",   "Base",    "Calc",   "Draw",  "Link",    "Page",  "Mail",  "Net",
                              "Ledger", "Planner", "Design", "Forms", "Backup",  "Guard", "Paint", "Term",
                              "Pro",    "Plus",    "Works",  "Suite", "Manager", "Tools", "Write", "Chart"};
const char* const kCategories[] = {"Accounting",    "Business graphics", "Communications", "Database",
                                   "Desktop publishing", "Education", "Games",          "Languages",
                                   "Networking",    "Operating systems", "Spreadsheets", "Utilities",
                                   "Word processing", "Project management", "CAD",       "Statistics"};
const char* const kCities[] = {"Redmond", "Scotts Valley", "Cambridge", "Orem", "Cupertino", "Austin", "Boston",
                               "San Jose", "Provo", "Dallas"};
const char* const kStates[] = {"WA", "CA", "MA", "UT", "CA", "TX", "MA", "CA", "UT", "TX"};
const char kLicences[] = {'C', 'U', 'N', 'S', 'c', 'O'};

// A readable identifier, unique for each n: syllables then a base-36 counter.
std::string nickname(const char* prefix, int64_t n, size_t width) {
  // At least four digits, so 37 becomes 0011 and, at width 8, PER0011. The letters give way to the
  // counter: with the prefix PC it is PCPE0011. From 36^4 = 1,679,616 on, the counter takes a
  // fifth place from them.
  std::string digits;
  for (int64_t v = n; digits.size() < 4 || v > 0; v /= 36) digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[v % 36]);
  std::string s = std::string(prefix) + std::string(kSyllables[n % 20]);
  s = s.substr(0, width > digits.size() ? width - digits.size() : 0);
  return (s + digits).substr(0, width);
}

// Package n gets nickname number scattered(n): numbering and key order differ, as
// they do in a file filled by hand.
int64_t scattered(const DatasetShape& shape, int64_t n) {
  // A step sharing no factor with packages meets each number once, so no two packages get the same
  // one. Among 10 packages, 1, 2, 3 become 9, 8, 7; for 7919 packages the step moves on to 7920.
  // Package 0 stays at 0.
  int64_t step = 7919;
  while (std::gcd(step, shape.packages) != 1) ++step;
  return n * step % shape.packages;
}

std::string phone(std::mt19937_64& rng) {
  auto digits = [&] { return std::to_string(100 + rng() % 900); };
  std::string p = "(";
  p.append(digits()).append(") ").append(digits()).append("-").append(digits()).append(std::to_string(rng() % 10));
  return p;
}

template <typename Record>
void load(const records::Layout& layout, const std::string& dir, int64_t count,
          const std::function<void(Record&, int64_t)>& make) {
  int64_t n = 0;
  records::bulk_load(layout, dir + "/" + std::string(layout.file_name), [&](char* image) {
    if (n == count) return false;
    Record& r = *reinterpret_cast<Record*>(image);
    // Fields that make leaves alone, such as BBSYSTEM for two publishers in three, must hold a new
    // record's values whatever the image held.
    r = Record{};
    make(r, n++);
    return true;
  });
  // Throwing here also keeps dataset_dir from marking a half-written directory complete.
  if (records::errorcode() != 0) throw std::runtime_error("data set: " + records::error());
}

}  // namespace

DatasetShape shape_for_installations(int64_t installations) {
  // 1,000,000 installations give 100,000 packages, 5,000 publishers, 600 categories (1,000 before
  // the cap) and 20,000 systems. The cap stays below the 676 two-letter codes; the floor of 20
  // systems leaves room for 10 distinct ones per package.
  int64_t packages = std::max<int64_t>(installations / 10, 10);
  return {packages, std::max<int64_t>(packages / 20, 5), std::min<int64_t>(std::max<int64_t>(packages / 100, 8), 600),
          std::max<int64_t>(packages / 5, 20), 10};
}

DatasetShape shape_with_big_package(int64_t installations) {
  DatasetShape shape = shape_for_installations(installations);
  // With 1,000,000 installations package 0 gets 10,000 of 20,000 systems; with 100,000 it gets all
  // 2,000. A longer run would come round to a system twice.
  shape.first_package_installs = std::min<int64_t>(10000, shape.systems);
  return shape;
}

std::string package_nickname(const DatasetShape& shape, int64_t n) { return nickname("", scattered(shape, n), 8); }

void write_dataset(const DatasetShape& shape, const std::string& dir) {
  std::mt19937_64 rng(1993);
  auto pick = [&](int64_t n) { return int64_t(rng() % uint64_t(n)); };
  // Two letters, as category codes are typed: 676 of them at most.
  auto category = [](int64_t n) { return std::string{char('A' + n / 26 % 26), char('A' + n % 26)}; };

  load<CatRecord>(data::cat_layout(), dir, shape.categories, [&](CatRecord& r, int64_t n) {
    r.CATEGORY = category(n);
    std::string description = kCategories[n % 16];
    // Sixteen names serve up to 600 categories, so repeats are numbered: 3 is Database, 35 is
    // Database 2.
    if (n >= 16) description.append(" ").append(std::to_string(n / 16));
    r.DESCRIPTION = description;
  });
  load<PubRecord>(data::pub_layout(), dir, shape.publishers, [&](PubRecord& r, int64_t n) {
    r.NICKNAME = nickname("", n, 8);
    r.FULLNAME = std::string(kSyllables[n % 20]) + kSyllables[(n / 20) % 20] + " Software Corp.";
    r.ADDRESS1 = std::to_string(100 + pick(9000)) + " " + kWords[pick(24)] + " Drive";
    r.CITY = kCities[n % 10];
    r.STATE = kStates[n % 10];
    r.ZIP = std::to_string(10000 + pick(89999));
    r.SALES = phone(rng);
    r.SUPPORT = phone(rng);
    r.FAXSUPPORT = phone(rng);
    if (n % 3 == 0) r.BBSYSTEM = phone(rng);
  });
  load<RegRecord>(data::reg_layout(), dir, shape.packages, [&](RegRecord& r, int64_t n) {
    r.NICKNAME = package_nickname(shape, n);
    r.PRODUCT = std::string(kWords[n % 24]) + kWords[(n / 24) % 24] + " " + std::to_string(n % 7 + 1) + ".0";
    r.VERSION = std::to_string(1 + pick(6)) + "." + std::to_string(pick(10));
    r.LICENSE = std::string(1, kLicences[pick(6)]);
    r.USERS = int16_t(1 + pick(50));
    // Drawn from the numbers the publishers were loaded with, so the author is a nickname the
    // publisher file holds.
    r.AUTHOR = nickname("", pick(shape.publishers), 8);
    r.REGISTERNO = "SN-" + std::to_string(1000000 + pick(8999999));
    r.PURCHASEDATE = int32_t(67000 + pick(4000));  // the early 1980s to the 1990s
    r.PURCHASECOST = int32_t(50 + pick(1500));
    r.VENDORID = nickname("V", pick(200), 8);
    r.CATEGORY = category(pick(shape.categories));
  });
  load<UseRecord>(data::use_layout(), dir, shape.systems, [&](UseRecord& r, int64_t n) {
    r.SYSTEMID = nickname("PC", n, 8);
    r.DESCRIPTION = (n % 2 ? "Workstation of user " : "Office PC ") + std::to_string(n);
  });
  // Each package on a run of distinct systems, starting at a random one (package 0
  // at the first).
  const int64_t per = shape.installs_per_package, first = shape.first_installs();
  load<SbsRecord>(data::sbs_layout(), dir, shape.installations(), [&](SbsRecord& r, int64_t n) {
    // With first 10,000 and per 10, record 10,025 is 25 past package 0: package 3, nth 5. On
    // 20,000 systems its run starts at 314,187 % 20,000 = 14,187, so it names system 14,192.
    const int64_t package = n < first ? 0 : 1 + (n - first) / per;
    const int64_t nth = n < first ? n : (n - first) % per;
    const int64_t start = (package * 104729) % shape.systems;
    r.SOFTWARE = package_nickname(shape, package);
    r.SYSTEMID = nickname("PC", (start + nth) % shape.systems, 8);
  });
}

std::string dataset_dir(const DatasetShape& shape) {
  namespace fs = std::filesystem;
  // These two counts are enough for a name because the shape functions derive the others from
  // packages; a shape altered elsewhere would share the directory.
  std::string name = "kelvanor-bench-" + std::to_string(shape.packages);
  if (shape.first_package_installs) name += "-first-" + std::to_string(shape.first_package_installs);
  fs::path dir = fs::temp_directory_path() / name;
  // The mark names the form of the files, so that a set made by an older program
  // (whose files it would still read, more slowly) is made again.
  const std::string mark = "made by bench/support/dataset.cpp, installation keys covering\n";
  fs::path done = dir / "complete";
  std::ostringstream found;
  found << std::ifstream(done).rdbuf();
  // A missing mark reads as an empty string, so a first run and an interrupted one both start from
  // an emptied directory. The mark is written last for that reason.
  if (found.str() != mark) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_dataset(shape, dir.string());
    std::ofstream(done) << mark;
  }
  return dir.string();
}

int64_t bench_records(int64_t fallback) {
  const char* v = std::getenv("KELVANOR_BENCH_RECORDS");
  return v && *v ? std::atoll(v) : fallback;
}

}  // namespace kel::bench
