// The other side of an installation: its id in the SBS buffer as a code looked up
// in that side's own file (the system/user of a package's installation, the package
// of a system's), and the text shown for it. Each read leaves that file's buffer
// holding what it read, or cleared when there is no such record, so a missing side
// shows a blank description.
#pragma once

#include <string>

#include "maintenance/code_field.h"

namespace kel::maintenance {

extern const CodeLookup kInstallationSystem;    // SBS:SYSTEMID in USE, with SWUSES2
extern const CodeLookup kInstallationSoftware;  // SBS:SOFTWARE in REG, with SWREGS1

std::string read_system_description();  // USE for SBS:SYSTEMID: USE:DESCRIPTION
std::string read_software_product();    // REG for SBS:SOFTWARE: REG:PRODUCT

}  // namespace kel::maintenance
