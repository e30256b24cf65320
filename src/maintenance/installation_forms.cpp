#include "maintenance/installations.h"

namespace kel::maintenance {

void SWSBSE2() {}
void SWSBSE1() {}

}  // namespace kel::maintenance
