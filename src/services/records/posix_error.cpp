#include "services/records/posix_error.h"

#include <cerrno>

#include "services/records/error_state.h"

namespace kel::records {

int dos_error(int errno_value) {
  switch (errno_value) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return 3;  // PATH NOT FOUND
    case EMFILE:
    case ENFILE: return 4;  // TOO MANY OPEN FILES
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return 6;  // INVALID HANDLE
    case ENOMEM: return 8;  // INSUFFICIENT MEMORY
    case EINVAL: return 13;  // INVALID DATA
    case ENAMETOOLONG: return kInvalidFilename;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return 14;  // UNKNOWN DOS ERROR: EIO, EFBIG ...
  }
}

void set_posix_error(int errno_value) { set_error(dos_error(errno_value)); }

}  // namespace kel::records
