// A writer killed at any moment leaves a sound file holding every write that had
// returned.
#include <signal.h>
#include <sys/wait.h>

#include <random>
#include <set>

#include "item_file.h"

namespace kel::records::testing {
namespace {

std::string code_for(int64_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i, n /= 36) s.insert(s.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 36]);
  return s;
}

// A write that returned, as the writer reports it through its pipe.
struct Written {
  int64_t n;
  bool rewrite;  // the rewrite of record n, else its add
};

// Adds record `first`, `first + 1`, ... and rewrites each once, reporting every
// write that returned through `report`. Never returns.
[[noreturn]] void write_until_killed(int report, int64_t first) {
  Item item;
  IndexedFile f(item_layout(), &item, "ITEMS.DAT");
  f.open();
  if (errorcode() != 0) _exit(2);
  for (int64_t n = first;; ++n) {
    f.clear();
    item.CODE = code_for(n);
    item.GROUP = code_for(n);
    item.NAME = "added";
    f.add();
    const Written add{n, false};
    if (errorcode() != 0 || write(report, &add, sizeof add) != sizeof add) _exit(3);
    item.NAME = "rewritten";
    f.put();
    const Written put{n, true};
    if (errorcode() != 0 || write(report, &put, sizeof put) != sizeof put) _exit(4);
  }
}

TEST(CrashSafety, KilledWriterLosesNoReturnedWrite) {
  TempDir dir;
  {
    Item item;
    IndexedFile f(item_layout(), &item, "ITEMS.DAT");
    f.create();
  }
  std::mt19937 rng(11);
  std::set<int64_t> added, rewritten;
  auto record = [&](const Written& w) { (w.rewrite ? rewritten : added).insert(w.n); };
  int64_t first = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      write_until_killed(pipe_ends[1], first);
    }
    close(pipe_ends[1]);
    // The kill falls after a number of returned writes, wherever the writer then is:
    // it goes on writing while the parent reads its reports.
    const int64_t writes_before_kill = 1 + int64_t(rng() % 40);
    Written w{};
    for (int64_t seen = 0; seen < writes_before_kill && read(pipe_ends[0], &w, sizeof w) == sizeof w; ++seen)
      record(w);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with " << WEXITSTATUS(status);
    while (read(pipe_ends[0], &w, sizeof w) == sizeof w) record(w);
    close(pipe_ends[0]);

    EXPECT_EQ(sql("ITEMS.DAT", "PRAGMA integrity_check"), "ok\n");
    Item item;
    IndexedFile f(item_layout(), &item, "ITEMS.DAT");
    f.open();
    ASSERT_EQ(errorcode(), 0) << error();
    int64_t scanned = 0;
    f.set_file();
    while (!f.eof()) {
      f.next();
      ++scanned;
    }
    EXPECT_EQ(f.records(), scanned);
    for (int64_t a : added) {
      f.clear();
      item.CODE = code_for(a);
      f.get(BY_CODE);
      ASSERT_EQ(errorcode(), 0) << "lost the add of " << a;
      if (rewritten.count(a)) {
        ASSERT_EQ(item.NAME.trimmed(), "rewritten") << a;
      }
    }
    // Every add succeeds, so the records are numbers 0 .. records - 1: the next
    // writer goes on after them.
    first = f.records();
  }
}

}  // namespace
}  // namespace kel::records::testing
