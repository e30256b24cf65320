// The server stopped and started again while a file is open on it: the operation
// meanwhile fails with an error code (it neither hangs nor crashes), and the one
// after the server is back connects anew and works. The test runs itself again
// beside a server of its own, so that stopping it disturbs no other test.
#include <cstdlib>
#include <string>

#include "item_file.h"

namespace kel::records::testing {
namespace {

int server_ctl(const char* command) {
  return std::system((std::string(std::getenv("KELVANOR_TEST_SERVER_CTL")) + " " + command + " >/dev/null").c_str());
}

TEST(ServerRestart, TheOperationMeanwhileFailsAndTheNextOneReconnects) {
  if (!std::getenv("KELVANOR_RESTART_INNER")) {
    // The outer run: this test again, beside a private server.
    const std::string script = KELVANOR_SOURCE_DIR "/scripts/with-test-server";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + script + "' env KELVANOR_RESTART_INNER=1 '" + self +
                                "' --gtest_filter=ServerRestart.* >restart.log 2>&1";
    TempDir dir;
    int status = std::system(command.c_str());
    std::string log;
    if (std::FILE* f = std::fopen("restart.log", "r")) {
      char buf[4096];
      while (size_t n = std::fread(buf, 1, sizeof buf, f)) log.append(buf, n);
      std::fclose(f);
    }
    EXPECT_EQ(status, 0) << log;
    return;
  }
  if (!std::getenv("KELVANOR_TEST_DATABASE") || !std::getenv("KELVANOR_TEST_SERVER_CTL")) {
    GTEST_SKIP() << "no test server";
  }
  TempDir dir;
  PostgresSchema schema;
  Item item;
  IndexedFile file(item_layout(), &item);
  file.create();
  ASSERT_EQ(errorcode(), 0) << error();
  file.clear();
  item.CODE = "A";
  file.add();
  ASSERT_EQ(errorcode(), 0) << error();

  ASSERT_EQ(server_ctl("-m fast stop"), 0);
  file.get_by_number(1);
  EXPECT_EQ(errorcode(), kPathNotFound);
  EXPECT_EQ(error(), "PATH NOT FOUND");
  file.get_by_number(1);  // still away: refused again, at once
  EXPECT_EQ(errorcode(), kPathNotFound);

  ASSERT_EQ(server_ctl("start"), 0);
  file.clear();
  file.get_by_number(1);
  EXPECT_EQ(errorcode(), 0) << error();
  EXPECT_EQ(item.CODE.trimmed(), "A");
  item.CODE = "B";
  file.put();
  EXPECT_EQ(errorcode(), 0) << error();
  file.close();
}

}  // namespace
}  // namespace kel::records::testing
