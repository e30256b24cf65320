// kelvanor discover: a machine's own list of its software set against the
// installations on file, and written in one transaction only when asked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "cli/cli_fixture.h"
#include "cli/discover_input.h"
#include "cli/discover_map.h"
#include "cli/discover_plan.h"

namespace kel::cli::testing {
namespace {

using Products = std::vector<std::pair<std::string, std::string>>;

// Flattens the list to name and version pairs, so that one EXPECT_EQ compares the whole of it,
// order and repeats included, and prints both sides when they differ.
Products products_of(const DiscoveredList& list) {
  Products out;
  for (const DiscoveredProduct& p : list.products) out.emplace_back(p.name, p.version);
  return out;
}

// One "line: reason" row for each refusal. An empty result means the input was accepted, and an
// unexpected second refusal shows up as an extra row.
std::string refusals_of(const DiscoveredList& list) {
  std::string out;
  for (const Refusal& r : list.refusals) out += std::to_string(r.line) + ": " + r.reason + "\n";
  return out;
}

// Each text is parsed twice: with no format given, so that the parser has to tell it from the
// content, and then with the format named. Both ways must give the same products.
TEST(DiscoverInput, EachFormatAsTheMachinesWriteIt) {
  struct Case {
    const char* what;
    std::string text;
    InputFormat told;
    Products products;
  };
  // The products are in input order with repeats kept: libc6 for amd64 and for i386 become two
  // equal entries once the architecture is dropped. ":odd" keeps its colon, as nothing stands
  // before it. A version that is null or has no column comes out as an empty string.
  const Case kCases[] = {
      {"dpkg, its architectures dropped (not a name that is one)",
       "adduser\t3.118ubuntu5\nlibc6:amd64\t2.35-0ubuntu3.8\nlibc6:i386\t2.35-0ubuntu3.8\n:odd\t1\n",
       InputFormat::Dpkg,
       {{"adduser", "3.118ubuntu5"}, {"libc6", "2.35-0ubuntu3.8"}, {"libc6", "2.35-0ubuntu3.8"}, {":odd", "1"}}},
      {"rpm, told by its capitals", "bash\t5.1.8\nNetworkManager\t1.42.2\ngpg-pubkey\tfd431d51\n", InputFormat::Rpm,
       {{"bash", "5.1.8"}, {"NetworkManager", "1.42.2"}, {"gpg-pubkey", "fd431d51"}}},
      {"PowerShell's Export-Csv: a BOM, its #TYPE line, CRLF, quotes",
       "\xEF\xBB\xBF#TYPE Selected.Microsoft.PackageManagement.Packaging.SoftwareIdentity\r\n"
       "\"Name\",\"Version\"\r\n\"7-Zip 19.00 (x64)\",\"19.00\"\r\n\"Microsoft Office, \"\"Pro\"\"\",\"16.0.4266\"\r\n",
       InputFormat::Csv,
       {{"7-Zip 19.00 (x64)", "19.00"}, {"Microsoft Office, \"Pro\"", "16.0.4266"}}},
      {"a spreadsheet's CSV: columns in any case and order, more of them, no version",
       "Publisher,NAME,Size\r\nMozilla,Firefox,200\r\n\r\nDocument Foundation,LibreOffice  ,300\r\n", InputFormat::Csv,
       {{"Firefox", ""}, {"LibreOffice", ""}}},
      {"osquery's JSON",
       "[\n  {\"name\":\"Git\",\"version\":\"2.43.0\"},\n"
       "  {\"name\":\"Caf\\u00e9 \\\"Bar\\\"\",\"version\":\"1\"}\n]\n",
       InputFormat::Json,
       {{"Git", "2.43.0"}, {"Café \"Bar\"", "1"}}},
      {"PowerShell's ConvertTo-Json: capitals, a null version, other keys of any kind",
       "[{\"Name\":\"Teams\",\"Version\":null,\"Meta\":{\"a\":[1,2,{\"b\":null}]},\"Size\":3.5}]", InputFormat::Json,
       {{"Teams", ""}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const DiscoveredList told = parse_discovered(c.text, std::nullopt);
    EXPECT_EQ(refusals_of(told), "");
    EXPECT_EQ(told.format, c.told);
    EXPECT_EQ(products_of(told), c.products);
    EXPECT_EQ(products_of(parse_discovered(c.text, c.told)), c.products);
  }
}

// Whatever the input holds, it is refused with the line where it goes wrong, and
// nothing of it is kept.
TEST(DiscoverInput, HostileOrBrokenInputIsRefusedWithItsLine) {
  struct Case {
    std::string text;
    // With nullopt the parser works out the format itself; a case that names one does not depend
    // on that step.
    std::optional<InputFormat> format;
    const char* refused;
  };
  // A sound first line in front of the bad one: the expected number 2 then shows that lines are
  // counted, and the empty product list shows that the sound line is dropped too.
  const std::string good = "bash\t5.1\n";
  // C2 9B is valid UTF-8 for U+009B, a control character, while C0 8A is an overlong line feed and
  // ED A0 80 a surrogate, neither of them valid UTF-8. The literals are split after \x9B and \x8A
  // because a hex escape takes in every hex digit that follows, and "\x9B1" would be read as one
  // number.
  const Case kCases[] = {
      {good + "ba\x1b[2Jsh\t5.1\n", std::nullopt, "2: the name holds a control character\n"},
      {good + good + "bash\t5.\xC2\x9B" "1\n", std::nullopt, "3: the version holds a control character\n"},
      {good + "b\xC0\x8A" "sh\t5\n", InputFormat::Dpkg, "2: the name is not valid UTF-8\n"},
      {good + "b\xED\xA0\x80sh\t5\n", InputFormat::Rpm, "2: the name is not valid UTF-8\n"},
      {good + "bash 5.1\n", std::nullopt, "2: no tab between the name and the version\n"},
      {good + std::string(20000, 'x') + "\t1\n", std::nullopt, "2: longer than 16384 bytes\n"},
      {good + std::string(5000, 'x') + "\t1\n", std::nullopt, "2: the name is longer than 4096 bytes\n"},
      {good + "bash\t5", std::nullopt, "2: the last line has no line end: the list looks cut short\n"},
      {"", std::nullopt, "1: the list names no software\n"},
      {" \r\n\n", InputFormat::Dpkg, "1: the list names no software\n"},
      {"just some words\n", std::nullopt, "1: neither dpkg, rpm, csv nor json: give --from\n"},
      {"Product,Version\r\nx,1\r\n", std::nullopt, "1: the header names no Name column\n"},
      {"Name,Version,name\r\nx,1,y\r\n", std::nullopt, "1: the header names the NAME column twice\n"},
      {"Name,Version\r\nx,1\r\ny\r\n", std::nullopt, "3: has 1 fields where the header has 2\n"},
      {"Name,Version\r\nx,1\r\n\"y,2\r\n", std::nullopt, "3: a quoted field is not closed\n"},
      {"[\n{\"name\":\"x\"},\n{\"name\":\"\\u001b[31m\"}\n]", std::nullopt, "3: the name holds a control character\n"},
      {"[\n{\"name\":\"x\"},\n{\"version\":\"1\"}\n]", std::nullopt, "3: an object without a name\n"},
      {"[\n{\"name\":\"x\",\"NAME\":\"y\"}]", std::nullopt, "2: an object gives its NAME twice\n"},
      {"[\n{\"name\":7}]", std::nullopt, "2: the name is a number, not text\n"},
      {"[\n\"x\"]", std::nullopt, "2: an element of the array is no object\n"},
      {"[{\"name\":\"x\"},\n{\"name\":\"y\"\n", std::nullopt, "3: not JSON\n"},
      {"[{\"name\":\"x\"}]\n\n{}", std::nullopt, "3: not JSON\n"},
      {"[{\"name\":\"a\xFF\"}]", std::nullopt, "1: not JSON\n"},
      {"[{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}]", std::nullopt, "1: nested too deeply\n"},
  };
  for (const Case& c : kCases) {
    // Cut to 80 bytes, as some of the inputs run to thousands.
    SCOPED_TRACE(c.text.substr(0, 80));
    const DiscoveredList list = parse_discovered(c.text, c.format);
    EXPECT_EQ(refusals_of(list), c.refused);
    EXPECT_TRUE(list.products.empty());
  }
}

TEST(DiscoverMap, RulesAndTheirMistakes) {
  const DiscoverMap map = parse_map(
      "\xEF\xBB\xBF# office\r\n"
      "libreoffice-core 7.* LO7\n"
      "  \t\n"
      "\"Microsoft Office Professional*\"\t16.*  OFF16\n"
      "one-field\n"
      "a b c d\n"
      "\"open quote LO7\n"
      "\"\" 1 LO7\n"
      "x\x7Fy LO7\n"
      "\"say \"\"hi\"\"\" HI\n");
  // An ASSERT, since the lines below index the three rules and would read past the end of a
  // shorter list.
  ASSERT_EQ(map.rules.size(), 3u);
  EXPECT_EQ(map.rules[0].name_pattern, "libreoffice-core");
  EXPECT_EQ(map.rules[0].version_pattern, "7.*");
  EXPECT_EQ(map.rules[0].nickname, "LO7");
  EXPECT_EQ(map.rules[0].line, 2);
  EXPECT_EQ(map.rules[1].name_pattern, "Microsoft Office Professional*");
  EXPECT_EQ(map.rules[1].nickname, "OFF16");
  EXPECT_EQ(map.rules[2].name_pattern, "say \"hi\"");
  // With two fields the second is the nickname and the version pattern stays empty, which matches
  // any version.
  EXPECT_EQ(map.rules[2].version_pattern, "");
  std::string refused;
  for (const Refusal& r : map.refusals) refused += std::to_string(r.line) + ": " + r.reason + "\n";
  EXPECT_EQ(refused,
            "5: a rule is a name pattern, perhaps a version pattern, and a package nickname\n"
            "6: a rule is a name pattern, perhaps a version pattern, and a package nickname\n"
            "7: a quote is not closed\n"
            "8: a field is empty\n"
            "9: holds a control character\n");
}

TEST(DiscoverMap, Wildcards) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // Case is ignored for ASCII letters but not for É. "?" takes one character, not one byte: "caf?"
  // matches "café", whose last letter is two bytes. In "7.?.*" against "7.10.1" the "?" takes the
  // 1 and the dot then meets a 0. A "]" straight after "[" is a member of the set, and a "[" that
  // is never closed stands for itself. The run of a's has no match and would cost a matcher that
  // retries every star a great many steps.
  const Case kCases[] = {
      {"libreoffice-*", "LibreOffice-Writer", true}, {"libreoffice-*", "libreoffice", false},
      {"*office*", "LibreOffice 7", true},          {"7.?.*", "7.3.7", true},
      {"7.?.*", "7.10.1", false},                   {"gcc-1[0-2]", "gcc-11", true},
      {"gcc-1[0-2]", "gcc-13", false},              {"gcc-1[!0-2]", "gcc-13", true},
      {"[]x]", "]", true},                          {"a\\*b", "a*b", true},
      {"a\\*b", "axb", false},                      {"caf?", "café", true},
      {"CAFÉ", "café", false},                      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"", "", true},                               {"[unclosed", "[UNCLOSED", true},
  };
  for (const Case& c : kCases) EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

TEST(DiscoverMap, TheFirstMatchingRuleInTheFileWins) {
  const std::vector<MapRule> rules{
      {"firefox", "115.*", "ESR", 1}, {"fire*", "", "FIRE", 2}, {"firefox", "", "FOX", 3},
      {"*", "0.*", "ZERO", 4},        {"f*", "", "F", 5},       {"firefox-l10n-*", "", "L10N", 6},
  };
  const RuleIndex index(rules);
  struct Case {
    const char* name;
    const char* version;
    const char* nickname;  // nullptr: no rule
  };
  const Case kCases[] = {
      {"Firefox", "115.3", "ESR"}, {"firefox", "120.0", "FIRE"}, {"firefox-l10n-de", "1", "FIRE"},
      {"fox", "0.1", "ZERO"},      {"fox", "1.0", "F"},          {"gox", "1.0", nullptr},
  };
  for (const Case& c : kCases) {
    const MapRule* rule = index.first_match(c.name, c.version);
    // No rule is compared as an empty nickname on both sides, so a null pointer is never read.
    EXPECT_EQ(rule ? rule->nickname : "", c.nickname ? c.nickname : "") << c.name;
  }
}

class DiscoverTest : public CliTest {
 protected:
  // The sound inventory with LibreOffice beside it: PC1 has WORD and DBASE.
  void SetUp() override {
    // The base class goes first: the records added next need the data files it sets up.
    CliTest::SetUp();
    add_sound_inventory();
    add_package("LO7", "LibreOffice 7", 'S', 0, "MSOFT", "WP");
    // The map has no rule for gcc, and no package bears that name, so the runs that use this map
    // and kList leave one name unmatched and end with exit code 1.
    write_file("DISCOVER.MAP", "# what our machines call our packages\nlibreoffice-* 7.* LO7\n");
  }
  // The installations on file, "PACKAGE@SYSTEM", in key order.
  static std::set<std::string> installations() {
    // The program ran as another process with the files closed here, so they are opened afresh to
    // read what it wrote.
    reopen();
    std::set<std::string> all;
    data::sbs_file().set(data::SBS_KEY::BY_SOFTWARE);
    for (;;) {
      data::sbs_file().next();
      if (records::errorcode() != 0) break;
      // The fields are of fixed width and padded with blanks; trimmed, they compare with the plain
      // names of the expected set.
      all.insert(std::string(data::SBS.SOFTWARE.trimmed()) + "@" + std::string(data::SBS.SYSTEMID.trimmed()));
    }
    // The files are left closed, so a case that reads or adds records after this call has to call
    // reopen() first.
    data::close_all_files();
    return all;
  }
  // `input` (a shell command) piped into `kelvanor args`.
  Result piped(const std::string& input, const std::string& args) {
    // The exit code of a pipeline is that of its last command, here the program. The input
    // command's own error output is thrown away, so that a complaint from it about a closed pipe
    // does not mix with the messages under test.
    return kelvanor_free("(" + input + " 2>/dev/null | '" KELVANOR_BINARY "' " + args + ")");
  }
  // For PC1 the five products come to two additions (QPRO and LO7), one installation already there
  // (WORD) and one unmatched name (gcc). The second LibreOffice row adds nothing, and DBASE, which
  // no row names, is the one not discovered.
  static constexpr const char* kList =
      "Name,Version\r\n"
      "word,5.0\r\n"                 // the nickname of a package: already there
      "Quattro Pro,4.0\r\n"          // a product name: to add
      "libreoffice-core,7.3.7\r\n"   // a rule: to add
      "libreoffice-writer,7.3.7\r\n" // the same package again
      "gcc,12.2\r\n";                // nothing
  // What add_sound_inventory() installs; the two have to change together.
  const std::set<std::string> kBefore{"DBASE@PC1", "QPRO@LAB", "WORD@PC1", "WORD@PC2"};
};

TEST_F(DiscoverTest, TheReportTellsWhatToAddKeepAndWhatIsMissingOrUnknown) {
  write_file("pc1.txt", kList);
  const Result r = kelvanor("discover --system pc1 pc1.txt");
  EXPECT_EQ(r.exit_code, 1) << r.err;  // a name is not matched
  // The packages come in the order of their nicknames, not of the list: LO7 stands before QPRO
  // although Quattro Pro was read first. Its row names libreoffice-core, the first product that
  // led to LO7, and libreoffice-writer gets no row. The system was given as "pc1" and is found as
  // PC1.
  EXPECT_EQ(r.out,
            "PC1 (Front desk): 5 products read as csv\n"
            "     2 installations to add\n"
            "     1 installation already there\n"
            "     1 installation there but not discovered\n"
            "     1 name not matched\n"
            "Nothing written (a dry run); --apply would write: 2 installations added.\n"
            "\nTo add:\n"
            "  LO7       LibreOffice 7                   libreoffice-core 7.3.7\n"
            "  QPRO      Quattro Pro                     Quattro Pro 4.0\n"
            "\nAlready there:\n"
            "  WORD      Word for DOS                    word 5.0\n"
            "\nNot discovered:\n"
            "  DBASE     dBASE IV\n"
            "\nNot matched:\n"
            "  gcc 12.2\n");
  EXPECT_EQ(r.err, "");

  // --prune without --apply is still a dry run; it just adds the deletion to what would be
  // written. With --csv the rows have standard output to themselves and the summary goes to
  // standard error, so that a script can read the rows as they are.
  const Result csv = piped("cat pc1.txt", "discover --system PC1 --csv --prune -");
  EXPECT_EQ(csv.out,
            "STATUS,SOFTWARE,PRODUCT,NAME,VERSION\r\n"
            "add,LO7,LibreOffice 7,libreoffice-core,7.3.7\r\n"
            "add,QPRO,Quattro Pro,Quattro Pro,4.0\r\n"
            "there,WORD,Word for DOS,word,5.0\r\n"
            "missing,DBASE,dBASE IV,,\r\n"
            "unmatched,,,gcc,12.2\r\n");
  EXPECT_NE(csv.err.find("kelvanor: Nothing written (a dry run); --apply --prune would write: 2 installations added, "
                         "1 installation deleted."),
            std::string::npos)
      << csv.err;
  EXPECT_EQ(installations(), kBefore);

  // Every write to /dev/full fails as on a full disk. The failed report gives exit code 3, which
  // takes the place of the 1 that the unmatched name would give.
  const Result full = kelvanor("discover --system PC1 pc1.txt > /dev/full");
  EXPECT_EQ(full.exit_code, 3);
  EXPECT_NE(full.err.find("cannot write the report: No space left on device"), std::string::npos) << full.err;
}

TEST_F(DiscoverTest, ApplyAndPruneWriteExactlyWhatTheReportSaid) {
  write_file("pc1.txt", kList);
  // Without --prune the run just adds: DBASE@PC1 is not in the list, yet it stays on file.
  const Result added = kelvanor("discover --system PC1 --apply pc1.txt");
  EXPECT_EQ(added.exit_code, 1) << added.err;
  EXPECT_NE(added.out.find("Written: 2 installations added.\n"), std::string::npos) << added.out;
  std::set<std::string> expected = kBefore;
  expected.insert({"QPRO@PC1", "LO7@PC1"});
  EXPECT_EQ(installations(), expected);
  // One run is one change in the history: its entries share one change number.
  const Result changes = kelvanor("history --csv --table installations | cut -d, -f2,5 | grep discover | sort -u");
  // sort -u folds equal rows into one, so two additions under one change number leave a single
  // line. Two change numbers would leave two lines, and no entries at all would leave none.
  EXPECT_EQ(std::count(changes.out.begin(), changes.out.end(), '\n'), 1) << changes.out;

  const Result pruned = kelvanor("discover --system PC1 --apply --prune --csv pc1.txt");
  // LO7 and QPRO are "there" now because the run before wrote them, which leaves the deletion of
  // DBASE as the one change. Its row still says "missing" in the run that deletes it.
  EXPECT_EQ(pruned.out,
            "STATUS,SOFTWARE,PRODUCT,NAME,VERSION\r\n"
            "there,LO7,LibreOffice 7,libreoffice-core,7.3.7\r\n"
            "there,QPRO,Quattro Pro,Quattro Pro,4.0\r\n"
            "there,WORD,Word for DOS,word,5.0\r\n"
            "missing,DBASE,dBASE IV,,\r\n"
            "unmatched,,,gcc,12.2\r\n");
  expected.erase("DBASE@PC1");
  EXPECT_EQ(installations(), expected);

  // Every name matched: done, exit 0, and nothing left to do.
  write_file("DISCOVER.MAP", "gcc * QPRO\nlibreoffice-* 7.* LO7\n");
  // gcc now leads to QPRO, which is already installed, so no name is left unmatched and the exit
  // code is 0. The counts are printed even when both are zero.
  const Result again = kelvanor("discover --system PC1 --apply --prune pc1.txt");
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("Written: 0 installations added, 0 installations deleted."), std::string::npos) << again.out;
  EXPECT_EQ(installations(), expected);
}

TEST_F(DiscoverTest, ASystemNotOnFileIsAddedOnlyWhenAsked) {
  write_file("pc9.txt", kList);
  // A system that is not on file ends the run with 1, as a finding about the data; the malformed
  // arguments below end it with 2.
  const Result refused = kelvanor("discover --system pc9 --apply pc9.txt");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("system/user PC9 is not on file"), std::string::npos) << refused.err;

  struct Case {
    const char* args;
    const char* told;
  };
  // TOOLONGID has nine characters, one more than a system may have. The snowman is the third
  // character of its argument, and the message counts characters, not the bytes of its UTF-8 form.
  const Case kUsage[] = {
      {"--system PC9 --add-system '' --apply", "--add-system: must be filled in"},
      {"--system PC9 --add-system 'A description of thirty-one chars' --apply", "--add-system: longer than 30"},
      {"--system TOOLONGID --add-system 'Lab' --apply", "--system: longer than 8"},
      {"--system 'PC\u2603' --add-system 'Lab' --apply", "--system: character 3 is outside the PC character set"},
      {"--system PC9 --from xml", "--from"},
  };
  for (const Case& c : kUsage) {
    const Result r = kelvanor(std::string("discover ") + c.args + " pc9.txt");
    EXPECT_EQ(r.exit_code, 2) << c.args;
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
  }
  EXPECT_EQ(installations(), kBefore);

  const Result dry = kelvanor("discover --system pc9 --add-system 'Lab PC, new' pc9.txt");
  // PC9 has nothing installed yet, so WORD counts as an addition here: three where the same list
  // gives two for PC1.
  EXPECT_NE(dry.out.find("PC9 (Lab PC, new, not on file before): 5 products read as csv\n"), std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find("3 installations added, the system/user PC9 added."), std::string::npos) << dry.out;
  EXPECT_EQ(installations(), kBefore);

  const Result added = kelvanor("discover --system pc9 --add-system 'Lab PC, new' --apply pc9.txt");
  EXPECT_EQ(added.exit_code, 1) << added.err;
  std::set<std::string> expected = kBefore;
  expected.insert({"WORD@PC9", "QPRO@PC9", "LO7@PC9"});
  EXPECT_EQ(installations(), expected);
  // installations() has closed the files, and the look-up by key needs them open: the key value
  // goes into the USE buffer and get() reads the record that has it.
  reopen();
  data::USE.SYSTEMID = "PC9";
  data::use_file().get(data::USE_KEY::BY_SYSTEMID);
  EXPECT_EQ(data::USE.DESCRIPTION.trimmed(), "Lab PC, new");
}

TEST_F(DiscoverTest, AMapRuleForNoPackageIsToldAndABrokenMapStopsAll) {
  write_file("pc1.txt", kList);
  write_file("my.map", "gcc * GHOST\nlibreoffice-* 7.* LO7\n");
  // A rule for a package that is not on file is left out with a message and the rest of the run
  // goes on. gcc is then unmatched, hence exit code 1 although the two additions were written.
  const Result stale = kelvanor("discover --system PC1 --map my.map --apply pc1.txt");
  EXPECT_EQ(stale.exit_code, 1);
  EXPECT_NE(stale.err.find("my.map:1: no software package GHOST on file; the rule is left out"), std::string::npos)
      << stale.err;
  EXPECT_NE(stale.out.find("Written: 2 installations added."), std::string::npos) << stale.out;

  write_file("my.map", "gcc * QPRO\n\"unclosed LO7\n");
  // A map that cannot be parsed is different: the sound rule on its first line is not used either,
  // and the run ends before it prints any report.
  const Result broken = kelvanor("discover --system PC1 --map my.map --apply --prune pc1.txt");
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.err.find("my.map:2: a quote is not closed"), std::string::npos) << broken.err;
  EXPECT_EQ(broken.out, "");

  EXPECT_EQ(kelvanor("discover --system PC1 --map missing.map pc1.txt").exit_code, 3);
  // A list or a map that cannot be read stops the run as a missing one does.
  std::filesystem::create_directory("unreadable");
  // On Linux a directory can be opened for reading and it is the read that fails, so this reaches
  // another error path than the file that does not exist.
  for (const char* args : {"--map unreadable pc1.txt", "unreadable"}) {
    const Result r = kelvanor(std::string("discover --system PC1 --apply ") + args);
    EXPECT_EQ(r.exit_code, 3) << args;
    EXPECT_NE(r.err.find("unreadable"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
  }
  // DISCOVER.MAP is the one beside the data files, wherever the command runs.
  std::filesystem::create_directory("elsewhere");
  const Result elsewhere =
      kelvanor_free("cd elsewhere && '" KELVANOR_BINARY "' --dir .. discover --system PC1 --csv ../pc1.txt");
  // libreoffice-core leads to LO7 through the map alone, so this row shows that the map was found
  // in the parent directory. It says "there" because the run with my.map installed LO7.
  EXPECT_NE(elsewhere.out.find("there,LO7,LibreOffice 7,libreoffice-core,7.3.7"), std::string::npos) << elsewhere.err;
  // Without DISCOVER.MAP only nicknames and product names match.
  std::remove("DISCOVER.MAP");
  const Result plain = kelvanor("discover --system PC1 --csv pc1.txt");
  EXPECT_NE(plain.out.find("unmatched,,,libreoffice-core,7.3.7"), std::string::npos) << plain.out;
}

// Hostile input through the program itself: refused with its line, nothing
// written, even with --apply --prune, and an endless stream ends the run.
TEST_F(DiscoverTest, HostileInputIsRefusedWithItsLineAndNothingIsWritten) {
  struct Case {
    const char* input;  // a shell command whose output is the list
    const char* told;
  };
  const Case kCases[] = {
      {"printf 'word\\t5\\nQuattro Pro\\t4\\ngc\\033]0;x\\007c\\t1\\n'",
       "standard input:3: the name holds a control character"},
      {"printf 'word\\t5\\n\\300\\212\\t1\\n'", "standard input:2: the name is not valid UTF-8"},
      {"printf 'word\\t5\\nQuattro Pro\\t4'", "standard input:2: the last line has no line end"},
      {"cat /dev/zero", "standard input:1: longer than 16384 bytes"},
      {"yes 'Quattro Pro\t4'", "standard input:200001: more than 200000 products"},
      {"yes ''", "standard input:200003: more than 200002 lines"},
      {"(echo '['; yes '{\"name\":\"QPRO\"},')", "standard input:200002: more than 200000 products"},
      {"true", "standard input:1: the list names no software"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    const Result r = piped(c.input, "discover --system PC1 --apply --prune -");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("standard input: nothing done"), std::string::npos) << r.err;
    // The first list carries an escape byte; the message tells what is wrong without sending that
    // byte on to the terminal.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(installations(), kBefore);
  }
}

// The machine the tests run on, through dpkg-query as an administrator would pipe
// it: every line of dpkg-query is in the report, three of them as packages.
TEST_F(DiscoverTest, TheTestMachinesOwnDpkgListReadAsDpkgQuerySaysIt) {
  // The single quotes keep the shell from expanding ${Package}, and the doubled backslashes leave
  // \t and \n for dpkg-query itself to turn into a tab and a line end.
  const std::string query = "dpkg-query -W -f='${Package}\\t${Version}\\n'";
  const Result listed = kelvanor_free(query);
  if (listed.exit_code != 0 || listed.out.empty()) GTEST_SKIP() << "no dpkg-query on this machine";
  // A multiset, because a package installed for two architectures gives the same name twice,
  // perhaps with the same version, and each of those lines has to turn up in the report.
  std::multiset<std::pair<std::string, std::string>> lines;
  std::map<std::string, int> times;
  for (size_t at = 0; at < listed.out.size();) {
    const size_t end = listed.out.find('\n', at);
    const std::string line = listed.out.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    lines.emplace(line.substr(0, tab), line.substr(tab + 1));
    ++times[line.substr(0, tab)];
  }
  // Three packages named once in the list, with a version; the third found by a
  // wildcard that matches no other name.
  auto wildcard = [](const std::string& name) { return name.substr(0, 2) + "*" + name.substr(2); };
  // True when the pattern matches one line of the list. For "bash" the pattern is "ba*sh": it
  // matches bash, as a star may stand for nothing, but would also match any other name that starts
  // with "ba" and ends in "sh".
  auto alone = [&](const std::string& pattern) {
    int n = 0;
    for (const auto& line : lines) n += wildcard_match(pattern, line.first);
    return n == 1;
  };
  std::vector<std::pair<std::string, std::string>> chosen;
  for (const auto& line : lines) {
    // A name listed twice would be reported once for its package and leave the comparison below
    // one row short. Three characters leave at least one after the star, and the version must not
    // be empty because the first rule uses it as its pattern.
    if (chosen.size() == 3 || times[line.first] != 1 || line.second.empty() || line.first.size() < 3) continue;
    if (chosen.size() < 2 || alone(wildcard(line.first))) chosen.push_back(line);
  }
  ASSERT_EQ(chosen.size(), 3u);
  reopen();
  add_package("DEB1", "First", 'S', 0, "MSOFT", "WP");
  add_package("DEB2", "Second", 'S', 0, "MSOFT", "WP");
  // One rule of each kind: a name with its exact version, a name with any version, and a name
  // pattern with no version field.
  write_file("DISCOVER.MAP", chosen[0].first + " " + chosen[0].second + " DEB1\n" + chosen[1].first + " * DEB2\n" +
                                 wildcard(chosen[2].first) + " LO7\n");
  const Result r = piped(query, "discover --system LAB --from dpkg --csv -");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  std::multiset<std::pair<std::string, std::string>> reported;
  std::vector<std::string> added;
  for (size_t at = r.out.find("\r\n") + 2; at < r.out.size();) {
    const size_t end = r.out.find("\r\n", at);
    std::string row = r.out.substr(at, end - at);
    at = end + 2;
    // This row comes from the installations on file and not from the list, so it has no
    // counterpart in `lines`.
    if (row.starts_with("missing,")) continue;  // QPRO, installed on LAB
    // STATUS,SOFTWARE,PRODUCT,NAME,VERSION; dpkg names and versions hold no comma.
    std::vector<std::string> f;
    for (size_t from = 0, comma; ; from = comma + 1) {
      comma = row.find(',', from);
      f.push_back(row.substr(from, comma - from));
      if (comma == std::string::npos) break;
    }
    ASSERT_EQ(f.size(), 5u) << row;
    reported.emplace(f[3], f[4]);
    if (f[0] == "add") added.push_back(f[1] + "=" + f[3] + " " + f[4]);
  }
  // The report groups its rows by status, so the two are compared without regard to order, but
  // with repeats counted.
  EXPECT_EQ(reported, lines);
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, (std::vector<std::string>{"DEB1=" + chosen[0].first + " " + chosen[0].second,
                                              "DEB2=" + chosen[1].first + " " + chosen[1].second,
                                              "LO7=" + chosen[2].first + " " + chosen[2].second}));
  EXPECT_NE(r.err.find("read as dpkg"), std::string::npos) << r.err;
}

// A kill while --apply writes leaves the files as they were: the child stops
// itself after half of its writes, in the transaction, and is killed there. Once
// with --prune on a system/user on file, once adding the system/user too.
TEST_F(DiscoverTest, AKillDuringApplyLeavesAllOrNothing) {
  std::string list;
  // The packages are K0 to K1999 and the list names them in lower case, so each product matches by
  // nickname and the plan has 2000 additions.
  add_many(data::reg_file(), &data::REG, 2000,
           [](int i) { set_package("K" + std::to_string(i), "Killed " + std::to_string(i), 'S', 0, "MSOFT", "WP"); });
  for (int i = 0; i < 2000; ++i) list += "k" + std::to_string(i) + "\t1\n";
  struct Case {
    const char* system;
    bool add_system, prune;
  };
  for (const Case c : {Case{"PC1", false, true}, Case{"PC9", true, false}}) {
    SCOPED_TRACE(c.system);
    // An open SQLite connection must not be carried across a fork, so the files are closed before
    // it and the child opens its own.
    data::close_all_files();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      reopen();
      const DiscoveredList found = parse_discovered(list, InputFormat::Dpkg);
      Catalogue catalogue;
      const std::vector<MapRule> none;
      Matcher matcher(catalogue, none);
      // Neither make_plan() nor apply_plan() takes the system as an argument; it is what stands in
      // the USE buffer. PC1 is read from the file. PC9 is not on file, so its new record is put
      // together in the buffer instead.
      data::USE.SYSTEMID = c.system;
      data::use_file().get(data::USE_KEY::BY_SYSTEMID);
      if (c.add_system) data::USE = {std::string_view(c.system), std::string_view("Killed while added")};
      Plan plan;
      data::sbs_file().begin_writes();
      // _exit leaves at once, without the test framework's clean-up running a second time in the
      // child. The parent then sees the pipe close with no byte in it and fails with its message.
      if (!catalogue.read() || !make_plan(found.products, matcher, catalogue, plan) || plan.to_add.size() != 2000)
        _exit(2);
      apply_plan(plan, c.prune, c.add_system, [&](int64_t written) {
        // About half way: PC1 has 2000 additions and two deletions, WORD and DBASE, which makes
        // 2002 writes; PC9 has 2000 additions and its own record, 2001.
        if (written != 1001) return;
        (void)!write(ready[1], "x", 1);
        pause();
      });
      _exit(3);  // never: it is killed in the pause
    }
    // The parent's copy of the writing end has to go, or the read below would wait for ever if the
    // child ended without writing its byte.
    close(ready[1]);
    char signalled = 0;
    ASSERT_EQ(read(ready[0], &signalled, 1), 1) << "the child ended before its writes";
    kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone makes sure that its locks on the files are gone as well
    // before they are opened here.
    waitpid(child, &status, 0);
    close(ready[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    // SQLite drops the unfinished transaction when the files are next read, so none of the 1001
    // writes may show.
    EXPECT_EQ(installations(), kBefore);
    reopen();
    // PC1, PC2 and LAB: in the second round this also shows that PC9 was not left behind without
    // its installations.
    EXPECT_EQ(data::use_file().records(), 3);
    const Result check = kelvanor("check");
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  }
}

// The same on the server's files (skipped without the test server).
TEST_F(DiscoverTest, ApplyWorksOnTheServerAsOnTheFiles) {
  const char* server = std::getenv("KELVANOR_TEST_DATABASE");
  if (!server) GTEST_SKIP() << "no test server (scripts/with-test-server)";
  // The process number in the name keeps test runs at the same time out of each other's schema.
  const std::string schema = "discover_" + std::to_string(::getpid());
  // The closing blank is needed: the command is put straight after these assignments.
  const std::string on_server = std::string("KELVANOR_DATABASE='") + server + "' KELVANOR_SCHEMA=" + schema + " ";
  ASSERT_EQ(kelvanor(std::string("migrate --to '") + server + "'", "KELVANOR_SCHEMA=" + schema + " ").exit_code, 0);
  write_file("pc1.txt", kList);
  const Result r = kelvanor("discover --system PC1 --apply --prune pc1.txt", on_server);
  const Result listed = kelvanor("export sbs.csv --table installations", on_server);
  // The schema is dropped once both results are in hand and before they are judged, so a failed
  // expectation does not leave it on the server.
  kelvanor_free("psql -q \"$KELVANOR_TEST_DATABASE\" -c 'DROP SCHEMA IF EXISTS " + schema + " CASCADE' >/dev/null");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.out.find("Written: 2 installations added, 1 installation deleted."), std::string::npos) << r.out;
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  // DBASE,PC1 is gone and PC1 has gained LO7 and QPRO, the same outcome as on the files.
  EXPECT_EQ(read_file("sbs.csv"), "SOFTWARE,SYSTEMID\r\nLO7,PC1\r\nQPRO,LAB\r\nQPRO,PC1\r\nWORD,PC1\r\nWORD,PC2\r\n");
  EXPECT_EQ(installations(), kBefore);  // the files are untouched
}

}  // namespace
}  // namespace kel::cli::testing
