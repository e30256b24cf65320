// The yes/no prompts: 1 for yes, 0 for no.
#pragma once

#include <cstdint>

namespace kel::dialogs {

uint8_t EXITYN();    // "Exit Program?"
uint8_t DELETEYN();  // "Delete This Record?"

}  // namespace kel::dialogs
