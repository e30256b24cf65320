/*
 * Checks the open data files in two passes and reports what it finds. The first pass has each
 * file's own structure and stored keys checked; the second walks the records, gathering key values
 * in memory and looking up the references between files in them. A Check object carries that state
 * from step to step: the key sets must be filled before the packages are read, and the packages
 * before the installations are counted. Findings are collected and printed only once every read
 * has worked, so a read error gives a message and no partial report.
 */
#include "cli/check.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/csv.h"
#include "cli/exit_status.h"
#include "cli/progress.h"
#include "data/file_walk.h"
#include "data/records.h"
#include "domain/licences.h"
#include "services/records/text_codec.h"
#include "services/records/error_state.h"
#include "services/records/file_check.h"

namespace kel::cli {
namespace {

using data::REG;
using data::SBS;
using records::IndexedFile;

// Trims before converting, so the padding of a fixed-length field doesn't reach the messages or
// the tables. The result is for display only; lookups use raw key values instead.
std::string text(std::string_view cp437) {
  std::string out;
  records::text_codec::append_utf8(rtrim(cp437), out);
  return out;
}

struct Package {
  std::string nickname, product;
  char licence;
  int users;
  // Raised by read_installations, one for each installation record that names this package.
  long installations = 0;
};

class Check {
 public:
  explicit Check(bool csv) : csv_(csv) {
    int64_t total = 0;
    for (IndexedFile* file : data::data_files()) total += file->records();
    // Every record is counted twice, once by check_files and once by the walk over its file: 100
    // records in all make 200 steps.
    progress_ = std::make_unique<Progress>("check", 2 * total);
  }

  int run();

 private:
  void problem(const std::string& what) {
    problems_.push_back(what);
  }
  bool check_files();
  // The key values of every record of a file, by one key.
  bool read_keys(IndexedFile& file, records::KeyId key, std::unordered_set<std::string>& keys);
  bool read_packages();
  bool read_installations();
  // Walks a file in the order of `key`, calling `each` with the record in its
  // buffer; false after a read error (told on standard error).
  template <typename Each>
  bool walk(IndexedFile& file, records::KeyId key, Each each);
  void print_licences() const;
  void print_problems() const;

  bool csv_;
  std::unique_ptr<Progress> progress_;
  // Records passed so far, running on through both passes.
  int64_t done_ = 0;
  std::vector<std::string> problems_;
  // Raw key values as key_value gives them, not display text, so they compare exactly with the
  // keys of the records that refer to them.
  std::unordered_set<std::string> categories_, publishers_, systems_;
  std::vector<Package> packages_;  // in nickname order
  // The value is an index into packages_, which stays good while that vector grows; a pointer
  // would not.
  std::unordered_map<std::string, size_t> package_of_;  // by key value
};

template <typename Each>
bool Check::walk(IndexedFile& file, records::KeyId key, Each each) {
  const bool read = data::walk(file, key, [&] {
    each();
    progress_->update(++done_);
    return true;
  });
  if (!read) {
    std::fprintf(stderr, "kelvanor: %s: %s\n", std::string(file.layout().file_name).c_str(),
                 records::error().c_str());
  }
  return read;
}

bool Check::check_files() {
  for (IndexedFile* file : data::data_files()) {
    const records::Layout& layout = file->layout();
    const std::string name(layout.file_name);
    const int64_t before = done_;
    records::FileCheck found =
        records::check_file(layout, name, [&](int64_t read) { progress_->update(before + read); });
    // A failure means the file could not be checked and ends the run, while integrity lines and
    // key mismatches are findings and the check goes on to the next file.
    if (!found.failure.empty()) {
      std::fprintf(stderr, "kelvanor: %s: %s\n", name.c_str(), found.failure.c_str());
      return false;
    }
    // Sets the count to the file's full size whatever the callback last reported: after a first
    // file of 40 records, the next one starts at 40 and its fifth record shows as 45.
    done_ = before + file->records();
    for (const std::string& line : found.integrity) problem(name + ": " + line);
    for (const auto& mismatch : found.keys) {
      problem(name + " record " + std::to_string(mismatch.record) + ": its stored key " +
              std::string(layout.keys[size_t(mismatch.key)].name) +
              " does not match the record: the keys must be rebuilt");
    }
  }
  return true;
}

bool Check::read_keys(IndexedFile& file, records::KeyId key, std::unordered_set<std::string>& keys) {
  return walk(file, key, [&] { keys.insert(file.key_value(key)); });
}

bool Check::read_packages() {
  IndexedFile& file = data::reg_file();
  return walk(file, data::REG_KEY::BY_NICKNAME, [&] {
    const std::string nickname = text(REG.NICKNAME.view());
    // A code left blank (the form's lookup closed without a choice) names nothing.
    if (!REG.CATEGORY.blank() && !categories_.count(file.key_value(data::REG_KEY::BY_CATEGORY))) {
      problem("package " + nickname + ": its category \"" + text(REG.CATEGORY.view()) + "\" is not on file");
    }
    if (!REG.AUTHOR.blank() && !publishers_.count(file.key_value(data::REG_KEY::BY_AUTHOR))) {
      problem("package " + nickname + ": its publisher \"" + text(REG.AUTHOR.view()) + "\" is not on file");
    }
    // The index is taken before the push_back below, so the first package gets 0, its own place in
    // the vector.
    package_of_[file.key_value(data::REG_KEY::BY_NICKNAME)] = packages_.size();
    packages_.push_back({nickname, text(REG.PRODUCT.view()), REG.LICENSE.data[0], REG.USERS.get()});
  });
}

bool Check::read_installations() {
  IndexedFile& file = data::sbs_file();
  // The installation key is the package's code followed by the system/user id, and this length is
  // where it is split. Were SOFTWARE 8 bytes long, bytes 0 to 7 would be looked up among the
  // packages and those from 8 on among the systems.
  constexpr size_t kIdLength = sizeof(SBS.SOFTWARE);
  return walk(file, data::SBS_KEY::BY_SOFTWARE, [&] {
    const std::string key = file.key_value(data::SBS_KEY::BY_SOFTWARE);
    const auto package = package_of_.find(key.substr(0, kIdLength));
    const bool system_found = systems_.count(key.substr(kIdLength)) > 0;
    // An installation on an unknown system/user still counts towards the package's licence use.
    if (package != package_of_.end()) ++packages_[package->second].installations;
    if (package == package_of_.end() || !system_found) {
      problem("installation of " + text(SBS.SOFTWARE.view()) + " on " + text(SBS.SYSTEMID.view()) + ": " +
              (package == package_of_.end() ? "the software package" : "the system/user") +
              (package == package_of_.end() && !system_found ? " and the system/user are" : " is") +
              " not on file");
    }
  });
}

int Check::run() {
  // The order matters and && stops at the first failure: read_packages looks into categories_ and
  // publishers_, and read_installations into systems_ and package_of_.
  bool read = check_files() && read_keys(data::cat_file(), data::CAT_KEY::BY_CATEGORY, categories_) &&
              read_keys(data::pub_file(), data::PUB_KEY::BY_NICKNAME, publishers_) &&
              read_keys(data::use_file(), data::USE_KEY::BY_SYSTEMID, systems_) && read_packages() &&
              read_installations();
  // The progress display is ended before the findings are printed, and on failure too.
  progress_.reset();
  if (!read) return kFailed;
  print_problems();
  print_licences();
  long over = 0;
  for (const Package& p : packages_) over += domain::over_licence(p.licence, p.users, p.installations);
  if (!csv_) {
    std::printf("\n%zu %s, %ld %s over %s licence.\n", problems_.size(),
                problems_.size() == 1 ? "problem" : "problems", over, over == 1 ? "package" : "packages",
                over == 1 ? "its" : "their");
  }
  // A package over its licence is enough for kProblems, even when the inventory itself is whole.
  // With CSV no summary is printed, so the status carries the verdict.
  return problems_.empty() && over == 0 ? kDone : kProblems;
}

void Check::print_problems() const {
  std::FILE* out = csv_ ? stderr : stdout;
  // With CSV the heading is left out, so a whole inventory adds nothing to standard error here.
  if (!csv_) std::fputs(problems_.empty() ? "The inventory is whole.\n" : "Problems:\n", out);
  for (const std::string& p : problems_) std::fprintf(out, "%s%s\n", csv_ ? "kelvanor: " : "  ", p.c_str());
}

void Check::print_licences() const {
  std::string line;
  if (csv_) {
    // The second argument marks the first field of a row: line is empty only for NICKNAME, so the
    // other names are appended as later fields.
    for (const char* name : {"NICKNAME", "PRODUCT", "LICENSE", "USERS", "INSTALLED", "OVER"})
      append_csv_field(name, line.empty(), line);
    std::printf("%s\r\n", line.c_str());
  } else {
    std::printf("\nLicence use:\n%-8s  %-30s  %-7s  %5s  %9s\n", "Software", "Product", "Licence", "Users",
                "Installed");
  }
  for (const Package& p : packages_) {
    const bool over = domain::over_licence(p.licence, p.users, p.installations);
    std::string_view type = domain::licence_text(p.licence);
    // A licence code without a text of its own is shown as the character stored in the record. The
    // CSV rows give that character in every case.
    const std::string licence = type.empty() ? text(std::string_view(&p.licence, 1)) : std::string(type);
    if (csv_) {
      line.clear();
      append_csv_field(p.nickname, true, line);
      append_csv_field(p.product, false, line);
      append_csv_field(text(std::string_view(&p.licence, 1)), false, line);
      append_csv_field(std::to_string(p.users), false, line);
      append_csv_field(std::to_string(p.installations), false, line);
      append_csv_field(over ? "yes" : "no", false, line);
      std::printf("%s\r\n", line.c_str());
    } else {
      std::printf("%-8s  %-30s  %-7s  %5d  %9ld%s\n", p.nickname.c_str(), p.product.c_str(), licence.c_str(),
                  p.users, p.installations, over ? "  OVER LICENCE" : "");
    }
  }
}

}  // namespace

// Each call needs a new Check, because its counts, sets and findings only ever grow.
int check_inventory(bool csv) {
  Check check(csv);
  return check.run();
}

}  // namespace kel::cli
