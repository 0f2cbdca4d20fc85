#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>

namespace dubsort {

// The failure number for a host error (an errno value) from opening or
// reading a file on a drive that exists.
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
