#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>

#include "program/failures.h"

namespace dubsort {

// A failure of this machine rather than of the source being read: out of
// file descriptors or memory, an I/O error, a library that cannot be
// loaded. Whatever the reader was doing, its answer would be wrong (a
// missing track, a bad image), so the failure is thrown from where it
// happens to the host track files, which end the reading with its number
// and give its line to the user.
struct HostFailure {
  Refusal refusal;
};

// The refusal for the machine's own failures, which are EMFILE ("cannot
// read: too many open files"), ENFILE, ENOMEM and EIO, all with the number
// of an I/O error (57); no refusal for any other error.
Refusal MachineFailure(int error);

// Throws HostFailure for the machine's own failures (MachineFailure); does
// nothing for any other error.
void ThrowIfMachineFailure(int error);

// The failure number for a host error (an errno value) from opening or
// reading a file on a drive that exists. The machine's own failures are
// thrown instead (ThrowIfMachineFailure).
int CodeForHostError(int error);

// The failure number for a host error from looking at the place a drive is
// mapped to: a place that is missing is DOS's "path not found".
int PlaceErrorCode(int error);

// Reads up to `count` bytes from `fd`'s position, fewer at its end. Returns
// 0 or the failure number.
int ReadUpTo(int fd, std::size_t count, std::string& bytes);

// A file descriptor closed when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace dubsort
