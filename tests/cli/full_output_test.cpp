// Every subcommand writes out what it prints before it ends: when standard output
// cannot take it (a full disk), the run ends with status 3 and says why.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli_fixture.h"

namespace kel::cli::testing {
namespace {

using FullOutputTest = CliTest;

TEST_F(FullOutputTest, AFullDiskOnStandardOutputIsAFailure) {
  add_sound_inventory();
  std::ofstream("cat.csv") << "CATEGORY,DESCRIPTION\r\nGA,Games\r\n";
  std::ofstream("pub.csv") << "NICKNAME,FULLNAME\r\nCORE,Core Design\r\n";
  for (const char* args : {"check", "check --csv", "report swcatl", "report swcatl --output -",
                           "export - --table software", "import --dry-run cat.csv --table categories",
                           "import pub.csv --table publishers", "--help", "report --help", "--version"}) {
    SCOPED_TRACE(args);
    const Result r = kelvanor(std::string(args) + " >/dev/full");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("standard output: No space left on device"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kel::cli::testing
