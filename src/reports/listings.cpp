#include "reports/reports.h"

namespace kel::reports {

// Placeholders until the listings land.
void SWCATL() {}
void SWPUBL() {}
void SWREGL() {}
void SWUSEL() {}

}  // namespace kel::reports
