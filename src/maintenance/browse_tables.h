// The browse tables of the four master files, called by the selection screens with
// ACTION_CODE 4 to pick the record to work on.
#pragma once

namespace kel::maintenance {

void SWCATT();  // categories
void SWPUBT();  // publishers
void SWREGT();  // software packages
void SWUSET();  // systems/users

}  // namespace kel::maintenance
