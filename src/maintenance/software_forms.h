// The software forms: one package (REG) edited as ACTION_CODE says, as every entry
// form does (category_publisher_forms.h).
#pragma once

namespace kel::maintenance {

void SWREGE();   // with F2 to the systems the package is installed on
void SWREGES();  // without F2, opened from the lookup of an installation form

}  // namespace kel::maintenance
