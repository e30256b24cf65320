// The one translation of POSIX errno values into the error codes of the file
// services, for the services that work on plain files.
#pragma once

namespace kel::records {

// The DOS-style error code for an errno value (ENOENT 2, EACCES 5 ...).
int dos_error(int errno_value);
// set_error(dos_error(errno_value)).
void set_posix_error(int errno_value);

}  // namespace kel::records
