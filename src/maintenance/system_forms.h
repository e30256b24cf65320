// The system/user forms: one system/user (USE) edited as ACTION_CODE says, as every
// entry form does (category_publisher_forms.h).
#pragma once

namespace kel::maintenance {

void SWUSEE();   // with F2 to the software installed on the system
void SWUSEES();  // without F2, opened from the lookup of an installation form

}  // namespace kel::maintenance
