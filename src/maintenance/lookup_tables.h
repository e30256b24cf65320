// The lookup tables: small pick lists that the forms open when a code typed is not
// on file. Called with ACTION_CODE 4, each opens at the nearest key not below the
// buffer's value and returns ACTION_CODE 0 with the picked record in the buffer, or
// ACTION_CODE unchanged when nothing was picked. Records can be added, changed and
// deleted from inside them through the file's form.
#pragma once

namespace kel::maintenance {

void SWCATS();   // categories, for the software form's category code
void SWPUBS();   // publishers, for the software form's publisher
void SWREGS1();  // software packages, for the installation form of a system/user
void SWUSES2();  // systems/users, for the installation form of a package

}  // namespace kel::maintenance
