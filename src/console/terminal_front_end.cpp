// The terminal front end's poll loop: keys read and decoded, frames shown
// between them, the escape delay timed. The frames are the painter's, the
// signal handling is terminal_signals'.

#include "console/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/terminal_signals.h"
#include "console/write_all.h"

namespace dubsort {
namespace {

// Rows and columns, asked of the output and then of the input; a terminal
// that tells neither (0x0) is taken to be big enough.
std::pair<int, int> ProbeSize(int input_fd, int output_fd) {
  for (const int fd : {output_fd, input_fd}) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) return {size.ws_row, size.ws_col};
  }
  return {Screen::kTextRows, Screen::kColumns};
}

}  // namespace

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::Open(int input_fd, int output_fd, const TerminalOptions& options,
                                                         std::string& refusal, bool* unfit) {
  termios saved{};
  if (tcgetattr(input_fd, &saved) != 0) {
    refusal = std::string("dubsort: cannot use the terminal: ") + std::strerror(errno) + "\n";
    return nullptr;
  }
  if (!options.moves_cursor) {
    if (unfit != nullptr) *unfit = true;
    refusal = "dubsort: this terminal (TERM=" + options.term +
              ") cannot move its cursor, and Dubsort draws a whole screen; run it in a terminal window, or pipe "
              "its keys in.\n";
    return nullptr;
  }
  const auto [rows, columns] = ProbeSize(input_fd, output_fd);
  if (rows < Screen::kTextRows || columns < Screen::kColumns) {
    if (unfit != nullptr) *unfit = true;
    refusal = "dubsort: the terminal is " + std::to_string(columns) + " columns by " + std::to_string(rows) +
              " rows; Dubsort needs at least 80 columns by 24 rows. Enlarge the window and start it again.\n";
    return nullptr;
  }
  if (TerminalClaimed()) {
    refusal = "dubsort: the terminal is already in use by this program\n";
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    refusal = std::string("dubsort: cannot use the terminal: ") + std::strerror(errno) + "\n";
    return nullptr;
  }

  std::unique_ptr<TerminalFrontEnd> front_end(new TerminalFrontEnd(input_fd, output_fd, wake[0], options));
  front_end->painter_.SetSize(rows, columns);
  TerminalClaim claim;
  claim.input_fd = input_fd;
  claim.output_fd = output_fd;
  claim.wake_write_fd = wake[1];
  claim.saved = saved;
  claim.reset = front_end->options_.glyphs.exit().c_str();
  ClaimTerminal(claim);
  return front_end;
}

TerminalFrontEnd::TerminalFrontEnd(int input_fd, int output_fd, int wake_fd, const TerminalOptions& options)
    : input_fd_(input_fd),
      output_fd_(output_fd),
      wake_fd_(wake_fd),
      options_(options),
      painter_(options.colours, options.glyphs) {}

TerminalFrontEnd::~TerminalFrontEnd() { Release(); }

std::string TerminalFrontEnd::PollKey(const Screen& screen) {
  // The search may poll for every combination it tries: a poll that finds
  // no key must cost no system call, so the input and the frame are looked
  // at only at intervals, by the clock (which needs no system call either).
  const Clock::time_point now = Clock::now();
  if (keys_.empty() && now >= next_input_check_) {
    next_input_check_ = now + options_.frame_interval / 3;
    ReadInput();
  }
  if (keys_.empty() && decoder_.pending_lone_escape()) {
    // An ESC typed ahead must cancel the search at its combination, as it
    // does from a pipe; but alone at the end of the input it may yet start
    // a key's sequence, and a search that found no key would pass over
    // every combination before the escape delay is out. So the poll waits
    // for it to be decided, at most for the rest of that delay.
    Show(screen);
    while (decoder_.pending_lone_escape()) AwaitInput(EscapeTimeLeft());
  } else if (now >= next_frame_) {
    Show(screen);
  }
  return TakeKey();
}

std::optional<std::string> TerminalFrontEnd::WaitKey(const Screen& screen) {
  for (;;) {
    Show(screen);
    if (!keys_.empty()) return TakeKey();
    if (input_ended_) return std::nullopt;
    AwaitInput(decoder_.pending_lone_escape() ? EscapeTimeLeft() : -1);
  }
}

int TerminalFrontEnd::EscapeTimeLeft() const {
  const auto left = escape_read_at_ + options_.escape_timeout - Clock::now();
  return static_cast<int>(
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
}

void TerminalFrontEnd::AwaitInput(int timeout_ms) {
  pollfd fds[2] = {{input_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (fds[1].revents != 0) {
    char drain[64];
    while (read(wake_fd_, drain, sizeof drain) > 0) {
    }
  }
  if (ready > 0 && fds[0].revents != 0) ReadInput();
  SettleEscape(Clock::now());
}

int TerminalFrontEnd::Finish(const Screen& screen, int) {
  if (released_) return 0;
  Show(screen);
  Release();
  return options_.dump_fd < 0 || WriteAll(options_.dump_fd, DumpScreen(screen, false)) ? 0 : errno;
}

void TerminalFrontEnd::Show(const Screen& screen) {
  if (TakeRedrawRequest()) {
    const auto [rows, columns] = ProbeSize(input_fd_, output_fd_);
    painter_.SetSize(rows, columns);
    painter_.Invalidate();
  }
  next_frame_ = Clock::now() + options_.frame_interval;
  if (!painter_.Behind(screen)) return;
  const std::string frame = painter_.Frame(screen);
  // A signal that lands while the frame goes out must give the terminal back
  // below the lower of the old and the new screen, whichever part is shown.
  NoteShownLastRow(std::max(ShownLastRow(), painter_.last_row()));
  WriteAll(output_fd_, frame);
  NoteShownLastRow(painter_.last_row());
}

void TerminalFrontEnd::ReadInput() {
  pollfd in{input_fd_, POLLIN, 0};
  if (input_ended_ || poll(&in, 1, 0) <= 0) return;
  char buffer[4096];
  const ssize_t count = read(input_fd_, buffer, sizeof buffer);
  if (count > 0) {
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), keys_);
    if (decoder_.pending_lone_escape()) escape_read_at_ = Clock::now();
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal hung up (or this process lost it): no key can come.
    input_ended_ = true;
    decoder_.Flush(keys_);
  }
}

// An ESC that was the last byte read and has waited out the escape delay
// alone is the ESC key: the rest of a sequence, or the key of ALT+key, comes
// within it.
void TerminalFrontEnd::SettleEscape(Clock::time_point now) {
  if (decoder_.pending_lone_escape() && now >= escape_read_at_ + options_.escape_timeout) decoder_.Flush(keys_);
}

std::string TerminalFrontEnd::TakeKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void TerminalFrontEnd::Release() {
  if (released_) return;
  released_ = true;
  ReleaseTerminal();
  close(wake_fd_);
  if (options_.owns_output) close(output_fd_);
}

}  // namespace dubsort
