#include "maintenance/selection_screens.h"

#include "data/records.h"
#include "maintenance/browse_tables.h"
#include "maintenance/category_publisher_forms.h"
#include "maintenance/selection_screen.h"
#include "maintenance/software_forms.h"
#include "maintenance/system_forms.h"
#include "reports/reports.h"

namespace kel::maintenance {

void SWCAT0() {
  static const SelectionSpec spec{data::cat_file, data::CAT_KEY::BY_CATEGORY, "Software Category Codes",
                                  "Category", 16, 18, reports::SWCATL, SWCATT, SWCATE};
  run_selection_screen(spec);
}

void SWPUB0() {
  static const SelectionSpec spec{data::pub_file, data::PUB_KEY::BY_NICKNAME, "Publisher Information",
                                  "Publisher", 16, 24, reports::SWPUBL, SWPUBT, SWPUBE};
  run_selection_screen(spec);
}

void SWREG0() {
  static const SelectionSpec spec{data::reg_file, data::REG_KEY::BY_NICKNAME, "Software Registration Information",
                                  "Product", 16, 24, reports::SWREGL, SWREGT, SWREGE};
  run_selection_screen(spec);
}

void SWUSE0() {
  static const SelectionSpec spec{data::use_file, data::USE_KEY::BY_SYSTEMID, "System/User Information",
                                  "System/User", 18, 26, reports::SWUSEL, SWUSET, SWUSEE};
  run_selection_screen(spec);
}

}  // namespace kel::maintenance
