// The record selection screens of the four master files.
#pragma once

namespace kel::maintenance {

void SWCAT0();
void SWPUB0();
void SWREG0();
void SWUSE0();

}  // namespace kel::maintenance
