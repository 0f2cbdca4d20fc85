#include "acquire/host_errors.h"

#include <cerrno>

#include "program/failures.h"

namespace dubsort {

int CodeForHostError(int error) {
  switch (error) {
    case ENOMEDIUM:
      return kDriveNotReady;
    case EMEDIUMTYPE:
      return kUnknownMedium;
    case ENXIO:
    case ENODEV:
      return kUnknownUnit;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
    case EBUSY:  // a drive held open exclusively, say by a burning program
      return kFileLocked;
    case EIO:
    case EREMOTEIO:
    case EBADMSG:  // a file system's checksum failure
    case EUCLEAN:  // a damaged file system
      return kDeviceFault;
    default:  // missing, refused (EACCES, EPERM) or anything else about the file
      return kFileAccess;
  }
}

int PlaceErrorCode(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG ? kPathNotFound
                                                                                      : CodeForHostError(error);
}

}  // namespace dubsort
