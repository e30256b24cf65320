// The valuation listing: every package with its vendor, purchase date and
// replacement value, closed by the total replacement value in place of the end line.
#include <cstdint>

#include "data/records.h"
#include "reports/reports.h"
#include "reports/special_reports.h"

namespace kel::reports {

using data::REG;
using screen::Picture;

namespace {

int64_t g_total = 0;

// The total as "$nn,nnn.nn": the dollar sign next to the amount, right-aligned in
// 10 characters, zero printed; an amount that does not fit shows as asterisks.
std::string total_text() {
  constexpr size_t kWidth = 10;
  std::string amount(trim(screen::format_number(g_total < 0 ? -g_total : g_total,
                                                Picture::number(int(kWidth), 2, true, false))));
  amount = (g_total < 0 ? "-$" : "$") + amount;
  if (amount.size() > kWidth) return std::string(kWidth, '*');
  return std::string(kWidth - amount.size(), ' ') + amount;
}

ReportDef make_swregrv() {
  return {
      .title = "Software Valuation Listing",
      .file = data::reg_file,
      .record = &REG,
      .key = data::REG_KEY::BY_NICKNAME,
      .page_length = 52,
      .page_header = page_header(
          "Page:", 72,
          {at({{28, "Software Valuation Listing"}}), "",
           at({{10, "Software                       Version     Vendor      Date       Value"}}), rule(1, 80),
           ""}),
      .page_footer = form_feed_footer(),
      .detail = Block({""}, {copied(1, 1, REG.NICKNAME), copied(1, 10, REG.PRODUCT), copied(1, 41, REG.VERSION),
                             copied(1, 53, REG.VENDORID), formatted_date(1, 63, REG.PURCHASEDATE),
                             formatted(1, 73, REG.PURCHASECOST, Picture::number(8, 2, true))}),
      // Three lines, so a page that has fewer left moves it whole to the next.
      .end_line = Block({rule(71, 10), at({{55, "Report Total"}}), rule(71, 10, '=')},
                        {computed(2, 71, 10, [](const RunState&) { return total_text(); })}),
      .at_start = [] { g_total = 0; },
      .after_detail = [] { g_total += REG.PURCHASECOST.get(); },
  };
}

}  // namespace

const ReportDef& swregrv_report() {
  static const ReportDef def = make_swregrv();
  return def;
}

void SWREGRV() { run_report(swregrv_report()); }

}  // namespace kel::reports
