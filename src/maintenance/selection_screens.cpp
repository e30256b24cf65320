/*
 * Opens the selection screens of the four master files. The functions differ only in data: each
 * fills a constant SelectionSpec with its file, key, texts, columns and the procedures for
 * listing, browse table and form, then hands it to run_selection_screen, which does the work.
 * Nothing is kept here between calls but those specs.
 */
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
  // Built at the first call and reused after that. The initializers must keep the order in which
  // SelectionSpec declares its members, or this does not compile.
  static const SelectionSpec spec{.file = data::cat_file,
                                  .key = data::CAT_KEY::BY_CATEGORY,
                                  .title = "Software Category Codes",
                                  .label = "Category",
                                  .pick_col = 16,
                                  .form_col = 18,
                                  .listing = reports::SWCATL,
                                  .table = SWCATT,
                                  .form = SWCATE};
  run_selection_screen(spec);
}

void SWPUB0() {
  static const SelectionSpec spec{.file = data::pub_file,
                                  .key = data::PUB_KEY::BY_NICKNAME,
                                  .title = "Publisher Information",
                                  .label = "Publisher",
                                  .pick_col = 16,
                                  .form_col = 24,
                                  .listing = reports::SWPUBL,
                                  .table = SWPUBT,
                                  .form = SWPUBE};
  run_selection_screen(spec);
}

void SWREG0() {
  // The form is SWREGE, which has F2 to the installations, not SWREGES, which an installation
  // form's lookup opens.
  static const SelectionSpec spec{.file = data::reg_file,
                                  .key = data::REG_KEY::BY_NICKNAME,
                                  .title = "Software Registration Information",
                                  .label = "Product",
                                  .pick_col = 16,
                                  .form_col = 24,
                                  .listing = reports::SWREGL,
                                  .table = SWREGT,
                                  .form = SWREGE};
  run_selection_screen(spec);
}

void SWUSE0() {
  // Both columns stand two further right than for publishers and software, 18 and 26 against 16
  // and 24; the label is longer too, eleven characters against nine for "Publisher".
  static const SelectionSpec spec{.file = data::use_file,
                                  .key = data::USE_KEY::BY_SYSTEMID,
                                  .title = "System/User Information",
                                  .label = "System/User",
                                  .pick_col = 18,
                                  .form_col = 26,
                                  .listing = reports::SWUSEL,
                                  .table = SWUSET,
                                  .form = SWUSEE};
  run_selection_screen(spec);
}

}  // namespace kel::maintenance
