#pragma once

// Reading what a program writes into a FIFO, for the tests of where files
// are written: a reader that gives up when no writer comes, so that a
// program that replaces the FIFO instead of writing into it fails the test
// rather than hanging it.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace dubsort::testing {

// The bytes written into the FIFO at `path` up to its writer's close; what
// came within `timeout` when the writer takes longer or never comes. Opened
// without waiting, so that the writer's open does not wait either.
inline std::string ReadFifo(const std::string& path,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string bytes;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    // Until a writer has come, the FIFO shows neither data nor a hang-up.
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char piece[4096];
    const ssize_t n = read(fd, piece, sizeof piece);
    if (n > 0) {
      bytes.append(piece, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      break;  // the writer closed it
    }
  }
  close(fd);
  return bytes;
}

}  // namespace dubsort::testing
