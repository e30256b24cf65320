// kelvanor check: what it finds in a damaged inventory, and its silence on a sound one.
#include <gtest/gtest.h>

#include "cli/cli_fixture.h"

namespace kel::cli::testing {
namespace {

using CheckTest = CliTest;

TEST_F(CheckTest, ASoundInventoryPassesWithItsLicenceTable) {
  add_sound_inventory();
  const Result r = kelvanor("check");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The inventory is whole."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WORD      Word for DOS                    Site         0          2"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("OVER"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

// The forms leave the category and the publisher blank when none is chosen.
TEST_F(CheckTest, ABlankCodeNamesNothingAndIsNoProblem) {
  add_sound_inventory();
  add_package("FREE", "Freeware", 'S', 0, "", "");
  add_package("HALF", "Half Known", 'S', 0, "", "WP");
  const Result r = kelvanor("check");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The inventory is whole."), std::string::npos) << r.out;
}

TEST_F(CheckTest, EachFaultIsFoundAndTheRunEndsWithOne) {
  add_sound_inventory();
  add_sbs("GHOST", "PC1");                            // a package not on file
  add_sbs("WORD", "PC9");                             // a system not on file
  add_package("ODD", "Odd Tool", 'S', 0, "MSOFT", "XX");  // a category not on file
  add_sbs("QPRO", "PC1");                             // a CPU licence on two systems
  add_sbs("DBASE", "PC2");
  add_sbs("DBASE", "LAB");                            // Net/Corp for 2 users on three
  // A key column that no longer matches its record.
  sql("SWUSE010.DAT", "UPDATE USE SET BY_SYSTEMID = CAST('ZZZ     ' AS BLOB) WHERE SYSTEMID = 'PC2'");

  const Result r = kelvanor("check");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  for (const char* expected : {
           "installation of GHOST on PC1: the software package is not on file",
           "installation of WORD on PC9: the system/user is not on file",
           "package ODD: its category \"XX\" is not on file",
           "SWUSE010.DAT record 2: its stored key BY_SYSTEMID does not match the record",
           "QPRO      Quattro Pro                     CPU          0          2  OVER LICENCE",
           "DBASE     dBASE IV                        Corp         2          3  OVER LICENCE",
       }) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find("WORD      Word for DOS                    Site         0          3  OVER"),
            std::string::npos);
}

TEST_F(CheckTest, TheLicenceTableAsCsv) {
  add_sound_inventory();
  add_sbs("QPRO", "PC1");
  const Result r = kelvanor("check --csv");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out,
            "NICKNAME,PRODUCT,LICENSE,USERS,INSTALLED,OVER\r\n"
            "DBASE,dBASE IV,c,2,1,no\r\n"
            "QPRO,Quattro Pro,C,0,2,yes\r\n"
            "WORD,Word for DOS,S,0,2,no\r\n");
}

}  // namespace
}  // namespace kel::cli::testing
