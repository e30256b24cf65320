#pragma once

namespace kel::shell {

// KELVANOR, the root procedure: runs the main menu, then leaves the screen blank in
// grey on black for DOS.
void KELVANOR();
void MAINMENU();
// CLRKCD: the last key code back to 0.
void CLRKCD();

}  // namespace kel::shell
