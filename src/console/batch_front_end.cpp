#include "console/batch_front_end.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/screen_render.h"
#include "console/write_all.h"

namespace dubsort {

BatchFrontEnd::BatchFrontEnd(int input_fd, int output_fd, bool ansi, bool ascii)
    : input_fd_(input_fd), output_fd_(output_fd), ansi_(ansi), ascii_(ascii) {}

std::string BatchFrontEnd::PollKey(const Screen&) {
  Fill();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::string> BatchFrontEnd::WaitKey(const Screen& screen) {
  std::string key = PollKey(screen);
  if (key.empty()) return std::nullopt;
  return key;
}

int BatchFrontEnd::Finish(const Screen& screen, int) {
  return WriteAll(output_fd_, DumpScreen(screen, ansi_, ascii_)) ? 0 : errno;
}

void BatchFrontEnd::Fill() {
  while (keys_.empty() && !input_ended_) {
    char buffer[4096];
    const ssize_t count = read(input_fd_, buffer, sizeof buffer);
    if (count > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), keys_);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN) {
      // Someone handed us a non-blocking descriptor; wait for it rather than spin.
      pollfd in{input_fd_, POLLIN, 0};
      poll(&in, 1, -1);
    } else {
      // End of input, or an input that fails (a closed or unreadable
      // descriptor) and so can never give a key either. An escape sequence
      // cut off at the end gives no key; a lone ESC at the end is the ESC key.
      input_ended_ = true;
      decoder_.Flush(keys_);
    }
  }
}

}  // namespace dubsort
