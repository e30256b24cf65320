// A package renamed back and forth while a kill may strike at any moment: its
// installations are found all under one nickname, never split between the two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <string>

#include "maintenance/maintenance_fixture.h"
#include "maintenance/upkeep.h"

namespace kel::maintenance {
namespace {

using data::REG;

constexpr int kInstallations = 1000;

const Upkeep kUpkeep{data::reg_file, data::SBS_KEY::BY_SOFTWARE, data::SBS.SOFTWARE, REG.NICKNAME, "Updating",
                     "Deleting"};

void open_files() {
  for (records::IndexedFile* f : {&data::reg_file(), &data::sbs_file()}) f->open();
}

[[noreturn]] void rename_until_killed() {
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
  }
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

}  // namespace
}  // namespace kel::maintenance
