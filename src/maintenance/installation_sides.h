// The other side of an installation, read from its own file for the id the SBS
// buffer holds: the system/user of a package's installation, the package of a
// system's. Each GET leaves that file's buffer holding what it read, or cleared
// when there is no such record, so a missing side shows a blank description.
#pragma once

#include <string>

namespace kel::maintenance {

std::string read_system_description();  // USE for SBS:SYSTEMID: USE:DESCRIPTION
std::string read_software_product();    // REG for SBS:SOFTWARE: REG:PRODUCT

}  // namespace kel::maintenance
