/*
 * Describes four file listings as data: the file and key order to walk, the page header and
 * footer, and the place of each printed field. The entry points at the end hand these definitions
 * to run_report. The slots refer to the shared record buffers, so a definition is built once and
 * prints whatever record the buffers hold at that moment. The registration listing also prints
 * fields of two other files, which a hook reads after each package.
 */
#include "reports/listings.h"

#include "data/records.h"
#include "reports/related_records.h"
#include "reports/reports.h"

namespace kel::reports {

using data::CAT;
using data::PUB;
using data::REG;
using data::USE;
using screen::Picture;

namespace {

std::string hyphens() { return rule(1, 80); }

// Each listing passes its own title lines, while the page number keeps the same place in all four.
Block listing_header(std::vector<std::string> more_lines) {
  return page_header("Page", 73, std::move(more_lines));
}

// The heading starts at column 23, so its word "Description" falls on 23 + 5 = 28, the column of
// the description slot; move both together.
ReportDef make_swcatl() {
  return {
      .title = "Software Category Listing",
      .file = data::cat_file,
      .record = &CAT,
      .key = data::CAT_KEY::BY_CATEGORY,
      .page_length = 52,
      .page_header = listing_header(
          {at({{29, "Software Category Codes"}}), "", at({{23, "Code Description"}}), hyphens(), ""}),
      .page_footer = form_feed_footer(),
      .detail = Block({""}, {copied(1, 24, CAT.CATEGORY), copied(1, 28, CAT.DESCRIPTION)}),
  };
}

ReportDef make_swpubl() {
  return {
      .title = "Publisher Information Listing",
      .file = data::pub_file,
      .record = &PUB,
      .key = data::PUB_KEY::BY_NICKNAME,
      .page_length = 54,
      .page_header = listing_header({at({{33, "Publisher Listing"}}), hyphens(), ""}),
      .page_footer = form_feed_footer(),
      // The telephone numbers print their first 12 of 14 characters.
      .detail =
          Block({at({{49, "Telephone:  Sales"}}), at({{61, "Support"}}), at({{61, "Fax"}}), at({{61, "BBS"}}),
                 "", ""},
                {copied(1, 1, PUB.NICKNAME), copied(1, 13, PUB.FULLNAME), copied(1, 69, PUB.SALES, 12),
                 copied(2, 13, PUB.ADDRESS1), copied(2, 69, PUB.SUPPORT, 12), copied(3, 13, PUB.ADDRESS2),
                 copied(3, 69, PUB.FAXSUPPORT, 12), copied(4, 13, PUB.CITY), copied(4, 32, PUB.STATE),
                 copied(4, 35, PUB.ZIP), copied(4, 69, PUB.BBSYSTEM, 12)}),
  };
}

// The package's publisher and category, read into their buffers for the detail.
void swregl_lookups() {
  // Runs once the REG record is in its buffer, since both keys come from it. A code that is not on
  // file leaves its buffer cleared, so the name of the package before is not printed again.
  look_up_publisher(REG.AUTHOR.view());
  look_up_category(REG.CATEGORY.view());
}

ReportDef make_swregl() {
  // Every package is a group of its own (the nickname key is unique): group
  // header, detail, and a single CR as its footer.
  GroupLevel package{
      .field = REG.NICKNAME.view(),
      .header = Block({"", ""},
                      {copied(2, 1, REG.NICKNAME), copied(2, 10, REG.PRODUCT), copied(2, 41, REG.VERSION)}),
  };
  // Slots start one blank after their label: "License:" covers 42 to 49 and its slot is at 51. The
  // cost is the exception, at 61 directly after the "$" in column 60. The PUB and CAT slots depend
  // on after_read; without it they would print whatever those buffers last held.
  return {
      .title = "Software Registration Listing",
      .file = data::reg_file,
      .record = &REG,
      .key = data::REG_KEY::BY_NICKNAME,
      .page_length = 55,
      .page_header = listing_header({at({{27, "Software Registration Listing"}}), hyphens()}),
      .page_footer = form_feed_footer(),
      .detail = Block(
          {at({{4, "Publisher:"}}), at({{4, "Category:"}}),
           at({{4, "Registration #:"}, {42, "License:"}, {58, "Users:"}}),
           at({{4, "Purchase Date:"}, {29, "Vendor:"}, {47, "Replacement: $"}})},
          {copied(1, 15, PUB.FULLNAME), copied(2, 14, CAT.DESCRIPTION), copied(3, 20, REG.REGISTERNO),
           package_licence(3, 51),
           formatted(3, 65, REG.USERS, Picture::number(3)), formatted_date(4, 19, REG.PURCHASEDATE),
           copied(4, 37, REG.VENDORID), formatted(4, 61, REG.PURCHASECOST, Picture::number(8, 2, true))}),
      .groups = {package},
      .after_read = swregl_lookups,
      .ahead = prefetching(&data::RegRecord::AUTHOR, prefetch_publisher),
  };
}

// "SystemID" covers columns 22 to 29 and "Description" begins at 31, which are the columns of the
// two slots.
ReportDef make_swusel() {
  return {
      .title = "System/User Listing",
      .file = data::use_file,
      .record = &USE,
      .key = data::USE_KEY::BY_SYSTEMID,
      .page_length = 52,
      .page_header = listing_header(
          {at({{31, "System/Users Listing"}}), "", at({{22, "SystemID Description"}}), hyphens(), ""}),
      .page_footer = form_feed_footer(),
      .detail = Block({""}, {copied(1, 22, USE.SYSTEMID), copied(1, 31, USE.DESCRIPTION)}),
  };
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The three functions below work the same way.
const ReportDef& swcatl_report() {
  static const ReportDef def = make_swcatl();
  return def;
}
const ReportDef& swpubl_report() {
  static const ReportDef def = make_swpubl();
  return def;
}
const ReportDef& swregl_report() {
  static const ReportDef def = make_swregl();
  return def;
}
const ReportDef& swusel_report() {
  static const ReportDef def = make_swusel();
  return def;
}

void SWCATL() { run_report(swcatl_report()); }
void SWPUBL() { run_report(swpubl_report()); }
void SWREGL() { run_report(swregl_report()); }
void SWUSEL() { run_report(swusel_report()); }

}  // namespace kel::reports
