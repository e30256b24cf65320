#include "shell/open_files.h"

namespace kel::shell {

void G_OPENFILES() {}  // placeholder until the shell lands

}  // namespace kel::shell
