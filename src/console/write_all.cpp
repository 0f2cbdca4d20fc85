/*
 * Keeps calling write on the unsent rest, sleeping in poll while a non-blocking descriptor is
 * full, with no limit on the total wait.
 */
#include "console/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace dubsort {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      // The result is not needed: after readiness, a second's timeout or an interruption, the next
      // write decides.
      poll(&out, 1, 1000);
    } else {
      if (count == 0) errno = EIO;  // no progress and no reason given
      return false;
    }
  }
  return true;
}

}  // namespace dubsort
