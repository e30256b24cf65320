#include "shell/main_menu.h"

namespace kel::shell {

void MAINMENU() {}  // placeholder until the main menu lands
void CLRKCD() {}

}  // namespace kel::shell
