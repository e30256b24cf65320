// The support listings: for each package what a user needs when calling for
// support, once per package (SWSUPLS) or per system/user within the limits the
// user chooses (SWSUPLU).
#include "data/globals.h"
#include "data/records.h"
#include "reports/limits_window.h"
#include "reports/related_records.h"
#include "reports/reports.h"
#include "reports/special_reports.h"
#include "services/screen/keyboard.h"
#include "services/screen/keys.h"

namespace kel::reports {

using data::PUB;
using data::REG;
using data::SBS;
using screen::Picture;

namespace {

// The publisher's four numbers, each cut to its first 12 characters.
std::string telephone_line() {
  // Each caption ends just before its number in telephone_slots(), so the columns of both must
  // change together: "Sales:" fills columns 5 to 10 and its number starts at 11.
  return at({{5, "Sales:"}, {25, "Support:"}, {47, "Fax:"}, {65, "BBS:"}});
}
// `line` is the row of telephone_line() within the block, counted from 1: 2 in the SWSUPLS detail,
// under "Publisher:", and 5 in the SWSUPLU package header. The cut to 12 keeps a number clear of
// the next caption, as 11 + 12 = 23 is before 25, and ends the last one in column 80.
std::vector<Slot> telephone_slots(int line) {
  return {copied(line, 11, PUB.SALES, 12), copied(line, 33, PUB.SUPPORT, 12),
          copied(line, 51, PUB.FAXSUPPORT, 12), copied(line, 69, PUB.BBSYSTEM, 12)};
}

std::vector<Slot> with(std::vector<Slot> slots, std::vector<Slot> more) {
  for (Slot& s : more) slots.push_back(std::move(s));
  return slots;
}

// The package is the group header and its publisher the detail. Records come in nickname order,
// which is also what the group breaks on, and after_read looks up the publisher so that the detail
// can copy from PUB.
ReportDef make_swsupls() {
  GroupLevel package{
      .field = REG.NICKNAME.view(),
      .header = Block({"", at({{32, "Version:"}, {52, "License :"}, {68, "Users:"}}), at({{3, "Registration #"}})},
                      {copied(2, 1, REG.PRODUCT), copied(2, 41, REG.VERSION), package_licence(2, 62),
                       formatted(2, 75, REG.USERS, Picture::number(3)), copied(3, 18, REG.REGISTERNO)}),
      .footer = Block({""}),
  };
  return {
      .title = "Software Support Listing by Software",
      .file = data::reg_file,
      .record = &REG,
      .key = data::REG_KEY::BY_NICKNAME,
      .page_length = 56,
      .page_header = page_header("Page:", 72, {at({{27, "Software Support by Software"}}), rule(1, 80)}),
      // The form feed follows the last line without an empty line.
      .page_footer = Block::bytes("\f\r\r", 0),
      .detail = Block({at({{3, "Publisher:"}}), telephone_line()},
                      with({copied(1, 14, PUB.FULLNAME)}, telephone_slots(2))),
      .groups = {package},
      .after_read = [] { look_up_publisher(REG.AUTHOR.view()); },
      .ahead = prefetching(&data::RegRecord::AUTHOR, prefetch_publisher),
  };
}

// The package and its publisher, for the group of a package on a system/user.
void look_up_installed_package() {
  // Has to come first, since the next call takes the publisher's code from the REG record of this
  // package.
  look_up_package(SBS.SOFTWARE.view());
  look_up_publisher(REG.AUTHOR.view());
}

// An SBS record has no line of its own: the detail is empty, and the data comes from the two group
// headers, whose before_header hooks look up the USE, REG and PUB records they copy from.
ReportDef make_swsuplu() {
  GroupLevel system{
      .field = SBS.SYSTEMID.view(),
      .header = Block({at({{1, "System/User:"}}), rule(1, 80)}, {copied(1, 14, data::USE.DESCRIPTION)}),
      .footer = Block({""}),
      .before_header = [] { look_up_system(SBS.SYSTEMID.view()); },
      .new_page = true,
  };
  GroupLevel package{
      .field = SBS.SOFTWARE.view(),
      .header = Block({"", at({{33, "Version:"}, {54, "License:"}, {70, "Users:"}}), at({{3, "Registration #"}}),
                       at({{3, "Publisher:"}}), telephone_line()},
                      with({copied(2, 1, REG.PRODUCT), copied(2, 42, REG.VERSION), package_licence(2, 63),
                            formatted(2, 77, REG.USERS, Picture::number(3)), copied(3, 18, REG.REGISTERNO),
                            copied(4, 14, PUB.FULLNAME)},
                           telephone_slots(5))),
      .footer = Block({""}),
      .before_header = look_up_installed_package,
  };
  // The filter tests the same SYSTEMID that the outer group breaks on, so a system/user is taken
  // or left out as a whole.
  return {
      .title = "Software Support Listing by System/Users",
      .file = data::sbs_file,
      .record = &SBS,
      .key = data::SBS_KEY::BY_SYSTEMID,
      .page_length = 54,
      .page_header = page_header("Page:", 72, {at({{26, "Software Support by System/User"}}), "", rule(1, 80)}),
      .page_footer = form_feed_footer(),
      .detail = Block(),
      .groups = {system, package},
      .filter = [](const Limits& limits) { return within(limits, SBS.SYSTEMID.view()); },
      .ahead = prefetching(&data::SbsRecord::SOFTWARE, prefetch_package),
  };
}

}  // namespace

const ReportDef& swsupls_report() {
  // Built on the first call and kept, so the returned reference stays valid between runs.
  static const ReportDef def = make_swsupls();
  return def;
}

const ReportDef& swsuplu_report() {
  static const ReportDef def = make_swsuplu();
  return def;
}

void SWSUPLS() { run_report(swsupls_report()); }

void SWSUPLU() {
  // The title and caption are set before SWRPTL() is called; when Esc or Ctrl-Esc was the last key
  // there, no report is run.
  data::REPORT_TITLE = swsuplu_report().title;
  data::LIMIT_CAPTION = center("System/Users", 30);
  SWRPTL();
  if (screen::keycode() == key::Esc || screen::keycode() == key::CtrlEsc) return;
  run_report(swsuplu_report());
}

}  // namespace kel::reports
