// kelvanor export: RFC 4180 CSV of each file in key order, readable by a
// spreadsheet's CSV reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "cli/cli_fixture.h"

namespace kel::cli::testing {
namespace {

using ExportTest = CliTest;

// The cases share out.csv, each run replacing the file of the one before, and the whole text is
// compared, so order, quoting and line ends all count. An unset PURCHASEDATE comes out empty while
// a zero PURCHASECOST comes out as 0, and SYSTEMS in capitals is taken like the names in small
// letters.
TEST_F(ExportTest, EachTableInKeyOrderWithItsFieldNames) {
  add_sound_inventory();
  // Keys sort by byte value, so small "wp" (77 hex) comes after "WORD" (57 hex) and is the last
  // row of software. The comma in the product makes that field need quotes.
  add_package("wp", "WordPerfect, 5.1", 'c', 10, "BORLAND", "WP");  // lower case kept
  struct Case {
    const char* table;
    const char* csv;
  };
  const Case kCases[] = {
      {"categories", "CATEGORY,DESCRIPTION\r\nDB,Data Base\r\nWP,Word Processing\r\n"},
      {"publishers",
       "NICKNAME,FULLNAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIP,SALES,SUPPORT,FAXSUPPORT,BBSYSTEM\r\n"
       "BORLAND,Borland International,,,,,,,,,\r\n"
       "MSOFT,\"Microsoft, \"\"the\"\" Corporation\",,,,,,,,,\r\n"},
      {"software",
       "NICKNAME,PRODUCT,VERSION,LICENSE,USERS,AUTHOR,REGISTERNO,PURCHASEDATE,PURCHASECOST,VENDORID,CATEGORY\r\n"
       "DBASE,dBASE IV,1.0,c,2,BORLAND,R-DBASE,,795,EGGHEAD,DB\r\n"
       "QPRO,Quattro Pro,1.0,C,0,BORLAND,R-QPRO,,0,EGGHEAD,DB\r\n"
       "WORD,Word for DOS,1.0,S,0,MSOFT,R-WORD,1993-03-05,495,EGGHEAD,WP\r\n"
       "wp,\"WordPerfect, 5.1\",1.0,c,10,BORLAND,R-wp,,0,EGGHEAD,WP\r\n"},
      {"SYSTEMS", "SYSTEMID,DESCRIPTION\r\nLAB,Laboratory Server\r\nPC1,Front desk\r\nPC2,Accounts\r\n"},
      {"installations", "SOFTWARE,SYSTEMID\r\nDBASE,PC1\r\nQPRO,LAB\r\nWORD,PC1\r\nWORD,PC2\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.table);
    const Result r = kelvanor(std::string("export out.csv --table ") + c.table);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("out.csv"), c.csv);
  }
}

TEST_F(ExportTest, RefusedNamesAndTablesWriteNothing) {
  add_sound_inventory();
  EXPECT_EQ(kelvanor("export out.csv --table licences").exit_code, 2);
  // The output named here is the data file that holds the categories, so writing the CSV would
  // destroy the very records being exported.
  EXPECT_EQ(kelvanor("export SWCAT010.DAT --table categories").exit_code, 2);
  EXPECT_EQ(kelvanor("export out.csv").exit_code, 2);
  EXPECT_FALSE(exists("out.csv"));
  reopen();
  // Both categories, DB and WP, must still be counted after a fresh opening.
  EXPECT_EQ(data::cat_file().records(), 2);
}

// A table page that says it holds fewer records than it does: SQLite reads the
// others without a word, and the export must not pass them off as the file.
TEST_F(ExportTest, AFileThatYieldsFewerRecordsThanItHoldsExportsNothing) {
  // The file needs enough records to fill more than one leaf page, or there would be no second
  // leaf to damage. Counting from 10000 gives keys of one width, S10000 to S11999, so they are
  // added in key order.
  add_many(data::use_file(), &data::USE, 2000, [](int i) {
    data::USE.SYSTEMID = "S" + std::to_string(10000 + i);
    data::USE.DESCRIPTION = "System number " + std::to_string(i);
  });
  data::close_all_files();
  damage_second_leaf("SWUSE010.DAT", "USE");
  for (const char* name : {"out.csv", "-"}) {
    SCOPED_TRACE(name);
    const Result r = kelvanor(std::string("export ") + name + " --table systems");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("SWUSE010.DAT: INVALID DATA FILE"), std::string::npos) << r.err;
    // With "-" the rows would go straight to standard output, where they cannot be taken back, so
    // the shortfall has to be found before the first row is printed.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(exists("out.csv"));
  }
}

// Text a spreadsheet must read back as it was: commas, quotes, blanks at either
// end, characters beyond ASCII.
TEST_F(ExportTest, ALargeExportReadsBackInPythonsCsvModule) {
  add_cat("WP", "Word Processing");
  add_pub("MSOFT", "Microsoft");
  // Bytes 82 and A4 are é and ñ in the PC character set; the export has to turn them into UTF-8
  // for the script below.
  add_many(data::reg_file(), &data::REG, 1000, [](int i) {
    set_package("P" + std::to_string(i), " Caf\x82, \"Ol\xA4\" " + std::to_string(i), 'S', 0, "MSOFT", "WP");
  });
  add_many(data::use_file(), &data::USE, 100, [](int i) {
    data::USE.SYSTEMID = "S" + std::to_string(i);
    data::USE.DESCRIPTION = "System " + std::to_string(i);
  });
  // Dividing by 100 gives the package and the remainder gives the system: 12345 becomes P123 on
  // S45. That makes 100,000 different pairs, each naming a package and a system added above.
  add_many(data::sbs_file(), &data::SBS, 100000, [](int i) {
    data::SBS.SOFTWARE = "P" + std::to_string(i / 100);
    data::SBS.SYSTEMID = "S" + std::to_string(i % 100);
  });
  ASSERT_EQ(kelvanor("export sbs.csv --table installations").exit_code, 0);
  ASSERT_EQ(kelvanor("export reg.csv --table software").exit_code, 0);
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before Python opens it. Opening with newline='' leaves the CRLF line ends to the csv module,
  // and 100001 rows are the records and the header.
  std::ofstream("read.py") << "import csv, sys\n"
                              "rows = list(csv.reader(open('sbs.csv', newline='', encoding='utf-8')))\n"
                              "assert rows[0] == ['SOFTWARE', 'SYSTEMID'], rows[0]\n"
                              "assert len(rows) == 100001, len(rows)\n"
                              "want = sorted((f'P{p}', f'S{s}') for p in range(1000) for s in range(100))\n"
                              "assert [tuple(r) for r in rows[1:]] == want\n"
                              "reg = list(csv.reader(open('reg.csv', newline='', encoding='utf-8')))\n"
                              "by_nick = {r[0]: r[1] for r in reg[1:]}\n"
                              "assert by_nick['P7'] == ' Caf\\u00e9, \"Ol\\u00f1\" 7', by_nick['P7']\n"
                              "print('ok')\n";
  const Result py = kelvanor_free("python3 read.py");
  // The script prints ok after its last assertion, so a failed one leaves standard output empty
  // and its traceback in py.err.
  EXPECT_EQ(py.out, "ok\n") << py.err;
}

}  // namespace
}  // namespace kel::cli::testing
