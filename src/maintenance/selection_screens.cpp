#include "maintenance/selection_screens.h"

namespace kel::maintenance {

// Placeholders until the selection screens land.
void SWCAT0() {}
void SWPUB0() {}
void SWREG0() {}
void SWUSE0() {}

}  // namespace kel::maintenance
