/*
 * Sorts errno values into two routes: failures of the machine itself leave as a thrown
 * HostFailure, the rest come back as failure numbers. Code that calls the number-returning
 * functions, ReadUpTo included, therefore needs a handler further up, as HostTrackFiles has.
 */
#include "acquire/places/host_errors.h"

#include <cerrno>

namespace dubsort {

Refusal MachineFailure(int error) {
  switch (error) {
    case EMFILE: return Refuse(kDeviceFault, "cannot read: too many open files");
    case ENFILE: return Refuse(kDeviceFault, "cannot read: too many open files in the system");
    case ENOMEM: return Refuse(kDeviceFault, "cannot read: out of memory");
    case EIO: return Refuse(kDeviceFault, "cannot read: input/output error");
    default: return {};
  }
}

void ThrowIfMachineFailure(int error) {
  if (Refusal failure = MachineFailure(error)) throw HostFailure{std::move(failure)};
}

int CodeForHostError(int error) {
  // Must come before the switch, or EIO would fall to the default and pass for an ordinary file
  // error.
  ThrowIfMachineFailure(error);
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

int ReadUpTo(int fd, std::size_t count, std::string& bytes) {
  // A local buffer leaves `bytes` untouched when a read fails.
  std::string buffer(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, buffer.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CodeForHostError(errno);
    // End of file is no error: with 10 bytes asked for and 4 left, the caller gets 0 and a string
    // of 4.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer.resize(got);
  bytes = std::move(buffer);
  return 0;
}

}  // namespace dubsort
