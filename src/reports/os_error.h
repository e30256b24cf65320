// The DOS error codes of the error state for the system errors that report files
// meet (creating, writing and removing them).
#pragma once

namespace kel::reports {

int dos_error_code(int errnum);

}  // namespace kel::reports
