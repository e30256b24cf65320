// CREATE under faults: a kill at any moment of the first start, and two programs
// that find the file missing at the same instant.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>

#include "item_file.h"

namespace kel::records::testing {
namespace {

// What the program does at start: OPEN, and CREATE when the file is missing.
int open_or_create(IndexedFile& f) {
  f.open();
  if (errorcode() == kFileNotFound) f.create();
  return errorcode();
}

// Runs `child` in a new process; its exit status, or 128 + the signal that ended it.
template <typename Child>
pid_t spawn(Child child) {
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  return pid;
}

int status_of(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Creation, AKillAtAnyMomentLeavesNoFileOrAWholeOne) {
  std::mt19937 rng(3);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    pid_t child = spawn([] {
      Item item;
      IndexedFile f(item_layout(), &item, "ITEMS.DAT");
      return open_or_create(f);
    });
    usleep(useconds_t(rng() % 3000));
    kill(child, SIGKILL);
    status_of(child);
    Item item;
    IndexedFile f(item_layout(), &item, "ITEMS.DAT");
    ASSERT_EQ(open_or_create(f), 0) << error();
    f.clear();
    item.CODE = "A";
    f.add();
    EXPECT_EQ(errorcode(), 0);
    f.close();
    // Nothing but the data file: no temporary left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
  }
}

TEST(Creation, TwoProgramsStartedTogetherBothUseOneFile) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    auto program = [&] {
      close(go[1]);
      char byte;
      if (read(go[0], &byte, 1) != 0) return 90;  // waits for the start together
      Item item;
      IndexedFile f(item_layout(), &item, "ITEMS.DAT");
      if (open_or_create(f) != 0) return errorcode();
      f.clear();
      const std::string mine = std::to_string(getpid() % 10000);
      item.CODE = mine;
      item.NAME = mine;
      f.add();
      return errorcode();
    };
    pid_t first = spawn(program), second = spawn(program);
    close(go[0]);
    close(go[1]);  // both start now
    EXPECT_EQ(status_of(first), 0);
    EXPECT_EQ(status_of(second), 0);
    EXPECT_EQ(sql("ITEMS.DAT", "SELECT count(*) FROM ITM"), "2\n");
  }
}

TEST(Creation, NeverReplacesAFile) {
  TempDir dir;
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.create();
  f.clear();
  item.CODE = "KEEP";
  f.add();
  f.close();
  f.create();  // the file is there: opened, not emptied
  EXPECT_EQ(errorcode(), 0);
  EXPECT_EQ(f.records(), 1);
}

TEST(Creation, StaleLogsOfAFileThatIsGoneAreNotReplayed) {
  TempDir dir;
  {
    Item item;
    IndexedFile f(item_layout(), &item, "ITEMS.DAT");
    f.create();
    f.clear();
    item.CODE = "OLD";
    f.add();
    // The logs as a killed program leaves them, and then the data file deleted.
    std::filesystem::copy_file("ITEMS.DAT-wal", "saved-wal");
  }
  std::filesystem::remove("ITEMS.DAT");
  std::filesystem::rename("saved-wal", "ITEMS.DAT-wal");
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  ASSERT_EQ(open_or_create(f), 0) << error();
  EXPECT_EQ(f.records(), 0);
  EXPECT_EQ(sql("ITEMS.DAT", "PRAGMA integrity_check"), "ok\n");
}

}  // namespace
}  // namespace kel::records::testing
