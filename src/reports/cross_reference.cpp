// The four cross-reference reports: one file walked in the order of a related
// code, a group per code with the code's name looked up, and one line per record.
// They share one layout; the table below gives what differs.
#include "data/records.h"
#include "reports/related_records.h"
#include "reports/reports.h"
#include "reports/special_reports.h"

namespace kel::reports {

using data::REG;
using data::SBS;

namespace {

struct CrossReference {
  std::string_view title;
  int title_col;
  records::IndexedFile& (*file)();
  void* record;
  records::KeyId key;
  bool build_index;  // the software reports walk an index, rebuilt first
  std::string_view group_field;
  std::function<void()> look_up_group;  // keeping only the field group_name prints
  Slot group_name;   // on line 1 of the group header, 30 wide at column 1
  Slot code, name;   // the detail line
  std::function<void()> look_up_name{};  // the detail's name, when it is looked up (that field alone)
  std::function<void(const char*)> ahead{};  // the lookups of a record to come (report_frame.h)
};

ReportDef cross_reference(CrossReference r) {
  GroupLevel group{
      .field = r.group_field,
      .header = Block({"", rule(1, 30)}, {std::move(r.group_name)}),
      .footer = Block({""}),
      .before_header = std::move(r.look_up_group),
  };
  return {
      .title = r.title,
      .file = r.file,
      .record = r.record,
      .key = r.key,
      .build_index = r.build_index,
      .page_length = 54,
      .page_header = page_header("Page:", 72, {at({{r.title_col, r.title}}), rule(1, 80), ""}),
      .page_footer = form_feed_footer(),
      .detail = Block({""}, {std::move(r.code), std::move(r.name)}),
      .groups = {std::move(group)},
      .after_read = std::move(r.look_up_name),
      .ahead = std::move(r.ahead),
  };
}

}  // namespace

const ReportDef& swregrc_report() {
  static const ReportDef def = cross_reference({
      .title = "Software by Categories",
      .title_col = 30,
      .file = data::reg_file,
      .record = &REG,
      .key = data::REG_KEY::BY_CATEGORY,
      .build_index = true,
      .group_field = REG.CATEGORY.view(),
      .look_up_group = [] { look_up_category(REG.CATEGORY.view(), {data::CAT.DESCRIPTION.view()}); },
      .group_name = copied(1, 1, data::CAT.DESCRIPTION),
      .code = copied(1, 20, REG.NICKNAME),
      .name = copied(1, 30, REG.PRODUCT),
  });
  return def;
}

const ReportDef& swregrp_report() {
  static const ReportDef def = cross_reference({
      .title = "Software by Publishers",
      .title_col = 30,
      .file = data::reg_file,
      .record = &REG,
      .key = data::REG_KEY::BY_AUTHOR,
      .build_index = true,
      .group_field = REG.AUTHOR.view(),
      .look_up_group = [] { look_up_publisher(REG.AUTHOR.view(), {data::PUB.FULLNAME.view()}); },
      .group_name = copied(1, 1, data::PUB.FULLNAME),
      .code = copied(1, 20, REG.NICKNAME),
      .name = copied(1, 30, REG.PRODUCT),
  });
  return def;
}

const ReportDef& swusers_report() {
  static const ReportDef def = cross_reference({
      .title = "System/Users by Software",
      .title_col = 29,
      .file = data::sbs_file,
      .record = &SBS,
      .key = data::SBS_KEY::BY_SOFTWARE,
      .build_index = false,
      .group_field = SBS.SOFTWARE.view(),
      .look_up_group = [] { look_up_package(SBS.SOFTWARE.view(), {REG.PRODUCT.view()}); },
      .group_name = copied(1, 1, REG.PRODUCT),
      .code = copied(1, 22, SBS.SYSTEMID),
      .name = copied(1, 31, data::USE.DESCRIPTION),
      .look_up_name = [] { look_up_system(SBS.SYSTEMID.view(), {data::USE.DESCRIPTION.view()}); },
      .ahead = prefetching(&data::SbsRecord::SYSTEMID, prefetch_system),
  });
  return def;
}

const ReportDef& swuseru_report() {
  static const ReportDef def = cross_reference({
      .title = "Software by System/Users",
      .title_col = 29,
      .file = data::sbs_file,
      .record = &SBS,
      .key = data::SBS_KEY::BY_SYSTEMID,
      .build_index = false,
      .group_field = SBS.SYSTEMID.view(),
      .look_up_group = [] { look_up_system(SBS.SYSTEMID.view(), {data::USE.DESCRIPTION.view()}); },
      .group_name = copied(1, 1, data::USE.DESCRIPTION),
      .code = copied(1, 22, SBS.SOFTWARE),
      .name = copied(1, 31, REG.PRODUCT),
      .look_up_name = [] { look_up_package(SBS.SOFTWARE.view(), {REG.PRODUCT.view()}); },
      .ahead = prefetching(&data::SbsRecord::SOFTWARE, prefetch_package),
  });
  return def;
}

void SWREGRC() { run_report(swregrc_report()); }
void SWREGRP() { run_report(swregrp_report()); }
void SWUSERS() { run_report(swusers_report()); }
void SWUSERU() { run_report(swuseru_report()); }

}  // namespace kel::reports
