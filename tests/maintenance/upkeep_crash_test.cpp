// A package renamed back and forth while a kill may strike at any moment: its
// installations are found all under one nickname, never split between the two, and
// the history holds exactly the changes that were committed. Replaying every entry,
// oldest first, gives each file's records as they stand; a committed change without
// its entry, or an entry of a change undone by the kill, would make them differ.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <random>
#include <string>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/upkeep.h"
#include "services/records/history.h"
#include "services/records/history_store.h"

namespace kel::maintenance {
namespace {

using data::REG;

constexpr int kInstallations = 1000;
constexpr int kHistoryInstallations = 200;

const Upkeep kUpkeep{data::reg_file, data::SBS_KEY::BY_SOFTWARE, data::SBS.SOFTWARE, REG.NICKNAME, "Updating",
                     "Deleting"};

void open_files() {
  for (records::IndexedFile* f : {&data::reg_file(), &data::sbs_file()}) f->open();
}

// Tells of each rename done by one byte on `report`, when there is one.
[[noreturn]] void rename_until_killed(int report = -1) {
  open_files();
  for (;;) {
    REG.NICKNAME = "WP";
    data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    if (records::errorcode() != 0) {
      REG.NICKNAME = "P9";
      data::reg_file().get(data::REG_KEY::BY_NICKNAME);
    }
    if (records::errorcode() != 0) _exit(2);
    const Str<8> old_id = REG.NICKNAME;
    REG.NICKNAME = old_id.trimmed() == "WP" ? "P9" : "WP";
    data::ACTION_CODE = 2;
    write_with_installations(kUpkeep, old_id.view());
    if (records::errorcode() != 0) _exit(3);
    const char done = 1;
    if (report >= 0 && write(report, &done, 1) != 1) _exit(4);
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

class UpkeepCrashTest : public testing::MaintenanceTest {};

TEST_F(UpkeepCrashTest, AKilledRenameLeavesAllOrNoneRenamed) {
  data::reg_file().clear();
  REG.NICKNAME = "WP";
  data::reg_file().add();
  data::sbs_file().begin_writes();
  for (int i = 0; i < kInstallations; ++i) install("WP", "PC" + std::to_string(i));
  data::sbs_file().end_writes(true);
  data::close_all_files();

  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) rename_until_killed();
    usleep(useconds_t(20000 + rng() % 200000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the renaming stopped by itself with " << WEXITSTATUS(status);

    open_files();
    std::map<std::string, int> by_nickname;
    for (const std::string& i : installations()) ++by_nickname[i.substr(0, i.find(':'))];
    EXPECT_EQ(by_nickname.size(), 1u) << "split: WP " << by_nickname["WP"] << ", P9 " << by_nickname["P9"];
    EXPECT_EQ(by_nickname.begin()->second, kInstallations);
    data::close_all_files();
  }
}

TEST_F(UpkeepCrashTest, AKilledRenameLeavesEveryCommittedChangeWithItsEntriesAndNoOther) {
  data::reg_file().clear();
  REG.NICKNAME = "WP";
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
    // The kill falls after a number of finished renames, wherever the next one is.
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
