// The installation forms, called by the installation tables: one installation (SBS)
// added, changed or deleted from the side the table fixes.
#pragma once

namespace kel::maintenance {

void SWSBSE2();  // an installation of the package in REG, edited from its side
void SWSBSE1();  // an installation on the system in USE, edited from its side

}  // namespace kel::maintenance
