#include "shell/prompts.h"

namespace kel::shell {

// Placeholders until the prompts land.
uint8_t EXITYN() { return 1; }
uint8_t DELETEYN() { return 0; }

}  // namespace kel::shell
