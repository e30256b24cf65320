#pragma once

namespace kel::shell {

void MAINMENU();
// CLRKCD: the last key code back to 0.
void CLRKCD();

}  // namespace kel::shell
