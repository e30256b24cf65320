#include "reports/reports.h"

namespace kel::reports {

// The special reports are not built yet: their menu entries return at once.
void SWSUPLS() {}
void SWSUPLU() {}
void SWREGRP() {}
void SWUSERU() {}
void SWREGRC() {}
void SWUSERS() {}
void SWREGRV() {}

}  // namespace kel::reports
