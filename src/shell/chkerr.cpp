#include "shell/chkerr.h"

namespace kel::shell {

void CHKERR(std::string_view) {}  // placeholder until the error check lands

}  // namespace kel::shell
