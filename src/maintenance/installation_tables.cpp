#include "maintenance/installations.h"

namespace kel::maintenance {

void SWSBST2() {}
void SWSBST1() {}

}  // namespace kel::maintenance
