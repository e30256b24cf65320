// Renames and deletions of packages and systems/users with their installations, cut
// short by a kill at every sync and at random writes of the disk, by a kill while
// the next start finishes them, and by a disk that fills up: after the next start
// the three files hold the whole change or none of it, never a record with part of
// its installations changed. The instants are chosen by counting the disk
// operations (support/faulty_disk.h), never by a clock. And the change history keeps
// exactly the changes that were committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "data/owner_changes.h"
#include "maintenance/maintenance_fixture.h"
#include "maintenance/upkeep.h"
#include "services/records/history.h"
#include "services/records/history_store.h"
#include "support/faulty_disk.h"

namespace kel::maintenance {
namespace {

namespace fs = std::filesystem;
namespace disk = test_support::faulty_disk;
using disk::Fault;

struct Change {
  const char* name;
  bool software;   // a package (REG), else a system/user (USE)
  int16_t action;  // 2 a new id, 3 deleted
  const char* old_id;
  const char* new_id;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// In the fixture below WP is on 120 systems, one of them (S007) already carrying P9;
// LAB has 60 packages, one of them (P003) already on LAB2: those two installations
// keep the old id.
const Change kChanges[] = {
    {"RenameWpToP9", true, 2, "WP", "P9"},
    {"DeleteWp", true, 3, "WP", ""},
    {"RenameWp51ToOffice", true, 2, "WP51", "OFFICE"},
    {"RenameLabToLab2", false, 2, "LAB", "LAB2"},
    {"DeleteLab", false, 3, "LAB", ""},
    {"RenameS007ToPc7", false, 2, "S007", "PC7"},
};
// Over all the changes: 1,020 kills at random writes or syncs, 240 while the next
// start finishes a change.
constexpr int kRandomKills = 170, kKillsOfTheNextStart = 40;

const Upkeep kSoftware{data::software_owner(), "Updating", "Deleting"};
const Upkeep kSystem{data::system_owner(), "Updating", "Deleting"};

// `first` ... `last` as ids of three digits after `prefix` ("S001"), after `more`.
std::vector<std::string> numbered(const char* prefix, int first, int last,
                                  std::initializer_list<const char*> more = {}) {
  std::vector<std::string> ids(more.begin(), more.end());
  for (int n = first; n <= last; ++n) {
    const std::string digits = std::to_string(n);
    ids.push_back(prefix + std::string(3 - digits.size(), '0') + digits);
  }
  return ids;
}

// The files a change touches.
std::vector<records::IndexedFile*> changed_files() {
  return {&data::reg_file(), &data::use_file(), &data::sbs_file()};
}

// Every record of REG, USE and SBS, as its image, sorted: all that a change touches.
std::vector<std::string> contents() {
  std::vector<std::string> all;
  for (records::IndexedFile* f : changed_files()) {
    const std::string prefix(f->layout().prefix);
    f->set_file();
    for (f->next(); records::errorcode() == 0; f->next())
      all.push_back(prefix + ":" + std::string(f->buffer(), f->layout().record_length));
  }
  std::sort(all.begin(), all.end());
  return all;
}

void open_files() {
  for (records::IndexedFile* f : changed_files()) {
    f->open();
    ASSERT_EQ(records::errorcode(), 0) << f->layout().file_name << ": " << records::error();
  }
}

// The change as the form's write step makes it, on the record read by its id; its
// outcome.
int make_change(const Change& c) {
  const Upkeep& u = c.software ? kSoftware : kSystem;
  u.owner.file().clear();
  u.owner.id = c.old_id;
  u.owner.file().get(0);
  if (records::errorcode() != 0) return records::errorcode();
  const Str<8> old_id = u.owner.id;  // as the form holds it, blank-padded
  if (c.action == 2) u.owner.id = c.new_id;
  data::ACTION_CODE = c.action;
  return write_with_installations(u, old_id.view());
}

// The next start: the files opened and the changes left unfinished finished, as every
// opener of the program does it; what the files then hold, nothing when the changes
// could not be finished.
std::optional<std::vector<std::string>> next_start() {
  open_files();
  const data::Recovery r = data::recover_unfinished_changes(data::Access::ReadWrite);
  std::optional<std::vector<std::string>> seen;
  if (r.code == 0) seen = contents();
  data::close_all_files();
  return seen;
}

constexpr int kKilled = -1;

// Runs `work` in a child process with `fault` armed at `at` just before it: kKilled
// when the fault killed it, else what `work` returned. The work of every trial runs
// in a child, so this process stays as small as it started and each fork is cheap
// (under AddressSanitizer a fork costs in proportion to the memory it copies).
int in_child(Fault fault, int64_t at, const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    disk::arm(fault, at);
    _exit(work());
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return kKilled;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class UpkeepCrashTest : public testing::MaintenanceTest, public ::testing::WithParamInterface<Change> {
 protected:
  void SetUp() override {
    disk::install();  // before any file is opened, so that every one goes through it
    MaintenanceTest::SetUp();
    add_all(data::reg_file(), data::REG.NICKNAME, numbered("P", 0, 59, {"WP", "WP51"}));
    add_all(data::use_file(), data::USE.SYSTEMID, numbered("S", 1, 120, {"LAB"}));
    data::sbs_file().begin_writes();
    for (const std::string& system : numbered("S", 1, 120)) install("WP", system);
    for (const std::string& system : numbered("S", 1, 50)) install("WP51", system);
    for (const std::string& package : numbered("P", 0, 59)) install(package, "LAB");
    install("P9", "S007");
    install("P003", "LAB2");
    data::sbs_file().end_writes(true);
    ASSERT_EQ(records::errorcode(), 0);
    before_ = contents();
    data::close_all_files();
    fs::create_directory("fixture");
    for (const fs::path& file : data_file_names()) fs::copy_file(file, "fixture" / file);

    // What the change leaves when nothing cuts it short, and the disk operations it
    // takes, its closing of the files included.
    open_files();
    disk::arm(Fault::None);
    ASSERT_EQ(make_change(GetParam()), 0);
    after_ = contents();
    data::close_all_files();
    operations_ = disk::operations();
    syncs_ = disk::syncs();
    ASSERT_NE(after_, before_);
  }

  void TearDown() override {
    disk::arm(Fault::None);  // the disk as it was for the tests after this one
    MaintenanceTest::TearDown();
  }

  static void add_all(records::IndexedFile& file, Str<8>& id, const std::vector<std::string>& ids) {
    file.clear();
    file.begin_writes();
    for (const std::string& value : ids) {
      id = value;
      file.add();
      ASSERT_EQ(records::errorcode(), 0) << value;
    }
    file.end_writes(true);
    ASSERT_EQ(records::errorcode(), 0);
  }

  static std::vector<fs::path> data_file_names() {
    std::vector<fs::path> names;
    for (records::IndexedFile* f : changed_files()) names.emplace_back(std::string(f->layout().file_name));
    return names;
  }

  // The files as the fixture made them, without SQLite's side files of the last run.
  static void restore() {
    for (const fs::path& file : data_file_names()) {
      for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + side);
      fs::copy_file("fixture" / file, file);
    }
  }

  // The change made in a child that `fault` at `at` kills; false when it ran to its
  // end.
  static bool killed_while_changing(Fault fault, int64_t at) {
    restore();
    return in_child(fault, at, [&] {
             open_files();
             disk::arm(fault, at);
             make_change(GetParam());
             data::close_all_files();
             return 0;
           }) == kKilled;
  }

  bool whole_or_none(const std::optional<std::vector<std::string>>& seen) const {
    return seen && (*seen == before_ || *seen == after_);
  }

  // The next start, in a child: its files hold the whole change or none of it.
  void expect_whole_or_none_after_next_start() {
    EXPECT_EQ(in_child(Fault::None, 0, [&] { return whole_or_none(next_start()) ? 0 : 1; }), 0)
        << "neither the whole change nor none of it";
  }

  int64_t random_operation(std::mt19937& rng) const { return 1 + int64_t(rng() % uint64_t(operations_)); }

  std::vector<std::string> before_, after_;
  int64_t operations_ = 0, syncs_ = 0;
};

TEST_P(UpkeepCrashTest, AKillAtAnySyncLeavesTheWholeChangeOrNone) {
  for (int64_t at = 1; at <= syncs_; ++at) {
    SCOPED_TRACE("killed at sync " + std::to_string(at));
    EXPECT_TRUE(killed_while_changing(Fault::KillAtSync, at));
    expect_whole_or_none_after_next_start();
  }
}

TEST_P(UpkeepCrashTest, AKillAtAnyWriteLeavesTheWholeChangeOrNone) {
  std::mt19937 rng(22);
  for (int kill = 0; kill < kRandomKills && !HasFailure(); ++kill) {
    const int64_t at = random_operation(rng);
    SCOPED_TRACE("killed at operation " + std::to_string(at));
    EXPECT_TRUE(killed_while_changing(Fault::KillAtOperation, at));
    expect_whole_or_none_after_next_start();
  }
}

// The start after a kill is killed itself while it finishes the change.
TEST_P(UpkeepCrashTest, AKillWhileTheNextStartFinishesTheChangeLeavesItWholeOrNone) {
  std::mt19937 rng(23);
  for (int kill = 0; kill < kKillsOfTheNextStart && !HasFailure(); ++kill) {
    const int64_t at = random_operation(rng), again = 1 + int64_t(rng() % 30);
    SCOPED_TRACE("killed at operation " + std::to_string(at) + ", then at " + std::to_string(again));
    EXPECT_TRUE(killed_while_changing(Fault::KillAtOperation, at));
    in_child(Fault::KillAtOperation, again, [] {
      next_start();
      return 0;
    });
    expect_whole_or_none_after_next_start();
  }
}

// A disk full from each write of the change on: the change fails and says so, or it
// is whole; once there is room again the next start finds the whole change or none.
TEST_P(UpkeepCrashTest, AFullDiskAtAnyWriteLeavesTheWholeChangeOrNone) {
  int refused = 0;
  for (int64_t at = 1; at <= operations_ && !HasFailure(); ++at) {
    SCOPED_TRACE("full from operation " + std::to_string(at));
    restore();
    open_files();
    disk::arm(Fault::FullFromWrite, at);
    const int code = make_change(GetParam());
    const std::vector<std::string> seen = contents();
    disk::arm(Fault::None);
    data::close_all_files();
    if (code == 0) {
      EXPECT_EQ(seen, after_) << "a change reported done is not whole";
    } else {
      ++refused;
    }
    EXPECT_TRUE(whole_or_none(next_start())) << "neither the whole change nor none of it";
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, UpkeepCrashTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// A package renamed back and forth until a kill that falls after a number of
// finished renames, wherever the next one is: the history holds exactly the changes
// that were committed. Replaying every entry, oldest first, gives each file's records
// as they stand; a committed change without its entry, or an entry of a change undone
// by the kill, would make them differ.
class UpkeepHistoryCrashTest : public testing::MaintenanceTest {};

constexpr int kHistoryInstallations = 200;

// Tells of each rename done by one byte on `report`.
[[noreturn]] void rename_until_killed(int report) {
  open_files();
  for (;;) {
    data::REG.NICKNAME = "WP";
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    if (records::errorcode() != 0) {
      data::REG.NICKNAME = "P9";
      data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    }
    if (records::errorcode() != 0) _exit(2);
    const Str<8> old_id = data::REG.NICKNAME;
    data::REG.NICKNAME = old_id.trimmed() == "WP" ? "P9" : "WP";
    data::ACTION_CODE = 2;
    if (write_with_installations(kSoftware, old_id.view()) != 0) _exit(3);
    const char done = 1;
    if (write(report, &done, 1) != 1) _exit(4);
  }
}

// Each record of `file` by number, as its field list.
std::map<int64_t, std::string> records_of(records::IndexedFile& file) {
  std::map<int64_t, std::string> out;
  file.set_file();
  while (!file.eof()) {
    file.next();
    if (records::errorcode() != 0) break;
    out[file.pointer()] = records::history::field_list(file.layout(), file.buffer());
  }
  return out;
}

// The records of `file` as its history, replayed oldest first, leaves them.
std::map<int64_t, std::string> replayed(const records::Layout& layout) {
  std::vector<records::HistoryRow> rows;
  EXPECT_EQ(records::read_history({&layout}, 0, rows), records::kOk);
  std::map<int64_t, std::string> out;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (row->after) out[row->number] = *row->after;
    else out.erase(row->number);
  }
  return out;
}

TEST_F(UpkeepHistoryCrashTest, AKilledRenameLeavesEveryCommittedChangeWithItsEntriesAndNoOther) {
  data::reg_file().clear();
  data::REG.NICKNAME = "WP";
  data::reg_file().add();
  {
    const records::history::ChangeScope one_change;
    data::sbs_file().begin_writes();
    for (int i = 0; i < kHistoryInstallations; ++i) install("WP", "PC" + std::to_string(i));
    data::sbs_file().end_writes(true);
  }
  data::close_all_files();

  std::mt19937 rng(11);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      rename_until_killed(pipe_ends[1]);
    }
    close(pipe_ends[1]);
    const int renames_before_kill = 1 + int(rng() % 4);
    char done = 0;
    for (int seen = 0; seen < renames_before_kill && read(pipe_ends[0], &done, 1) == 1; ++seen) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe_ends[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the renaming stopped by itself with " << WEXITSTATUS(status);

    open_files();
    EXPECT_EQ(replayed(data::reg_file().layout()), records_of(data::reg_file()));
    EXPECT_EQ(replayed(data::sbs_file().layout()), records_of(data::sbs_file()));
    std::vector<records::HistoryRow> rows;
    ASSERT_EQ(records::read_history({&data::sbs_file().layout()}, 0, rows), records::kOk);
    std::map<int64_t, int> per_change;
    for (const records::HistoryRow& row : rows) ++per_change[row.change];
    for (const auto& [change, entries] : per_change) EXPECT_EQ(entries, kHistoryInstallations) << "change " << change;
    data::close_all_files();
  }
}

}  // namespace
}  // namespace kel::maintenance
