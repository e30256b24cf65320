#include "reports/os_error.h"

#include <cerrno>

namespace kel::reports {

int dos_error_code(int errnum) {
  switch (errnum) {
    case 0:
      return 0;
    case ENOENT:
      return 2;  // FILE NOT FOUND
    case ENOTDIR:
      return 3;  // PATH NOT FOUND
    case EMFILE:
    case ENFILE:
      return 4;  // TOO MANY OPEN FILES
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return 5;  // ACCESS DENIED
    case ENAMETOOLONG:
      return 45;  // INVALID FILENAME
    default:
      return 14;  // UNKNOWN DOS ERROR
  }
}

}  // namespace kel::reports
