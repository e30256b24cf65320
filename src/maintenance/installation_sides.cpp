/*
 * Ties each id in the installation's SBS buffer to the file it points into, and fetches the text
 * shown for it. The installation forms use the same two lookups, so a table row and a form go to
 * the same file by the same key.
 */
#include "maintenance/installation_sides.h"

#include "data/records.h"
#include "maintenance/lookup_tables.h"

namespace kel::maintenance {

using data::REG;
using data::SBS;
using data::USE;

const CodeLookup kInstallationSystem{.file = data::use_file,
                                  .key = data::USE_KEY::BY_SYSTEMID,
                                  .code = screen::var(SBS.SYSTEMID),
                                  .key_field = screen::var(USE.SYSTEMID),
                                  .table = SWUSES2};
const CodeLookup kInstallationSoftware{.file = data::reg_file,
                                    .key = data::REG_KEY::BY_NICKNAME,
                                    .code = screen::var(SBS.SOFTWARE),
                                    .key_field = screen::var(REG.NICKNAME),
                                    .table = SWREGS1};

// SBS.SYSTEMID must be set first. The read replaces what USE held, so a caller that still needs
// that record has to keep it.
std::string read_system_description() {
  read_or_clear(kInstallationSystem);
  return USE.DESCRIPTION.str();
}

std::string read_software_product() {
  read_or_clear(kInstallationSoftware);
  return REG.PRODUCT.str();
}

}  // namespace kel::maintenance
