/*
 * Throws rather than exiting in place, so destructors on the way run.
 */
#include "services/program.h"

namespace kel {

void end_program(int exit_code) { throw ProgramEnd{exit_code}; }

}  // namespace kel
