// The installation tables: where a package is installed, and what is installed on
// a system. Called by F2 of the software and system/user forms with the package
// (REG) or the system (USE) in its buffer; each returns with that buffer as it
// found it.
#pragma once

namespace kel::maintenance {

void SWSBST2();  // "Software Installed On": the systems a package is installed on
void SWSBST1();  // "Installed Software": the packages installed on a system

}  // namespace kel::maintenance
