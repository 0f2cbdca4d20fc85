// The terminal front end: raw keys from standard input, the Screen drawn on
// an ECMA-48 terminal (xterm and its kin, the Linux console, tmux, screen).
//
// Every escape sequence it sends:
//   ESC [ ? 25 l         hide the cursor while a frame is drawn
//   ESC [ ? 25 h         show it again at the end of the frame, and at the end
//   ESC [ ? 7 l          autowrap off while a frame is drawn, so that a cell in
//                        column 80 never scrolls the terminal
//   ESC [ ? 7 h          autowrap on again at the end of the frame, and at the end
//   ESC [ 0 m            reset the colours (end of a frame, and at the end)
//   ESC [ 0 ; Ps... m    colours of the cells that follow, from a reset:
//                        30-37 / 90-97 foreground, 40-47 background, 1 bold
//                        (bright foregrounds on the Linux console); without
//                        colour (NO_COLOR) 7 reverse video and 2 dim
//   ESC [ H              cursor home, before the erase of a full redraw
//   ESC [ row ; col H    cursor to a cell, and to the Screen's cursor
//   ESC [ 2 J            erase the display before a full redraw (the first
//                        frame, after a resize, after a resume); the cells are
//                        then all written with their colours, never left to
//                        the erase to paint
//   CR LF                at the end, to the row below the program's last row
// Nothing else: no alternate screen (the last screen stays in the terminal,
// as a DOS program's did), no queries, no mouse, keypad or paste modes.

#include "console/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "console/batch_front_end.h"
#include "console/cp437.h"

namespace dubsort {

void TerminalPainter::SetSize(int rows, int columns) {
  rows_ = std::clamp(rows, 1, Screen::kTextRows);
  columns_ = std::clamp(columns, 1, Screen::kColumns);
}

namespace {

void AppendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

}  // namespace

std::string TerminalPainter::Frame(const Screen& screen) {
  const bool full = !shown_;
  std::string out = "\x1b[?25l\x1b[?7l";
  if (full) out += "\x1b[0m\x1b[H\x1b[2J";
  int at_row = 0;
  int at_column = 0;
  std::optional<std::string> pen;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!full && shown_->at(row, column) == cell) continue;
      if (row != at_row || column != at_column) AppendMove(out, row, column);
      std::string sgr = CellSgr(cell, mode_);
      if (sgr != pen) {
        out += sgr;
        pen = std::move(sgr);
      }
      out += Cp437ToUtf8(cell.ch);
      at_row = row;
      at_column = column + 1;
    }
  }
  out += "\x1b[0m\x1b[?7h";
  // Past column 80 the Screen waits to wrap; the terminal shows that as the
  // cursor standing on column 80, as the PC did.
  AppendMove(out, std::min(screen.cursor_row(), rows_), std::min(screen.cursor_column(), columns_));
  out += "\x1b[?25h";
  shown_ = screen;
  last_row_ = LastWrittenRow(screen);
  return out;
}

std::size_t FormatFarewell(int last_row, char* buffer, std::size_t size) {
  std::size_t length = 0;
  auto add = [&](const char* text) {
    for (; *text != '\0' && length < size; ++text) buffer[length++] = *text;
  };
  add("\x1b[0m\x1b[?7h\x1b[?25h");
  if (last_row <= 0) {
    add("\x1b[H");
    return length;
  }
  char digits[8];
  int count = 0;
  for (int value = last_row; value > 0 && count < 7; value /= 10) digits[count++] = static_cast<char>('0' + value % 10);
  add("\x1b[");
  while (count > 0 && length < size) buffer[length++] = digits[--count];
  // CR LF rather than a move to the next row: on the terminal's last row the
  // line feed scrolls, which a cursor move cannot do.
  add(";1H\r\n");
  return length;
}

namespace {

// What the signal handlers need. It has to live at namespace scope, the one
// such piece of state in the program: a handler is handed nothing but the
// signal's number. Written before the handlers are installed, and then only
// through the sig_atomic_t fields.
struct SignalTarget {
  int input_fd = -1;
  int output_fd = -1;
  int wake_write_fd = -1;
  termios saved{};
  termios raw{};
  volatile sig_atomic_t in_use = 0;
  volatile sig_atomic_t raw_on = 0;
  volatile sig_atomic_t last_row = 0;
  volatile sig_atomic_t redraw = 0;
};
SignalTarget g_target;

// The first five end the program after the terminal is given back (SIGABRT
// for std::terminate's sake); the others suspend, resume and resize.
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction g_previous[sizeof kHandledSignals / sizeof kHandledSignals[0]];

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kHandledSignals) sigaddset(&set, sig);
  return set;
}

void WakeMainFlow() {
  const char byte = 1;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t ignored = write(g_target.wake_write_fd, &byte, 1);
}

// Async-signal-safe: the handlers call it. Results are ignored, as there is
// nothing better to do on the way out than to try everything.
void GiveTerminalBack() {
  if (!g_target.raw_on) return;
  char farewell[48];
  const std::size_t length = FormatFarewell(g_target.last_row, farewell, sizeof farewell);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t count = write(g_target.output_fd, farewell + done, length - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  tcsetattr(g_target.input_fd, TCSANOW, &g_target.saved);
  g_target.raw_on = 0;
}

void TakeTerminal() {
  tcsetattr(g_target.input_fd, TCSANOW, &g_target.raw);
  g_target.raw_on = 1;
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // handlers run one at a time
  sigaction(sig, &action, nullptr);
}

void RaiseWithDefault(int sig) {
  SetHandler(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnEndingSignal(int sig) {
  GiveTerminalBack();
  // The default action then ends the process the way the shell expects
  // (Ctrl+C gives status 130).
  RaiseWithDefault(sig);
}

void OnSuspend(int) {
  const int saved_errno = errno;
  GiveTerminalBack();
  RaiseWithDefault(SIGTSTP);
  // Stopped until SIGCONT; then running again inside this handler.
  SetHandler(SIGTSTP, OnSuspend);
  TakeTerminal();
  g_target.redraw = 1;
  WakeMainFlow();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  // Stopped by something other than SIGTSTP, the terminal may have been
  // changed by the shell in the meantime.
  if (g_target.raw_on) TakeTerminal();
  g_target.redraw = 1;
  WakeMainFlow();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_target.redraw = 1;
  WakeMainFlow();
  errno = saved_errno;
}

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) {
    const int sig = kHandledSignals[i];
    sigaction(sig, nullptr, &g_previous[i]);
    // A signal ignored from the start (nohup, a background job of a shell
    // without job control) stays ignored, as its starter meant.
    if (g_previous[i].sa_handler == SIG_IGN) continue;
    void (*handler)(int) = OnEndingSignal;
    if (sig == SIGTSTP) handler = OnSuspend;
    if (sig == SIGCONT) handler = OnContinue;
    if (sig == SIGWINCH) handler = OnResize;
    SetHandler(sig, handler);
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < std::size(kHandledSignals); ++i) sigaction(kHandledSignals[i], &g_previous[i], nullptr);
}

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

termios RawMode(termios mode) {
  // ENTER must arrive as CR and bytes unchanged (UTF-8), so no input
  // translation at all; no line editing, echo or XON/XOFF. ISIG stays on:
  // Ctrl+C, Ctrl+\ and Ctrl+Z keep their meaning through the handlers.
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | ISTRIP | IXON);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

std::unique_ptr<TerminalFrontEnd> TerminalFrontEnd::Open(int input_fd, int output_fd, const TerminalOptions& options,
                                                         std::string& refusal) {
  termios saved{};
  if (tcgetattr(input_fd, &saved) != 0) {
    refusal = std::string("dubsort: cannot use the terminal: ") + std::strerror(errno) + "\n";
    return nullptr;
  }
  // A terminal that does not tell its size (0x0) is taken to be big enough.
  int rows = Screen::kTextRows;
  int columns = Screen::kColumns;
  if (!TerminalSize(output_fd, rows, columns)) TerminalSize(input_fd, rows, columns);
  if (rows < Screen::kTextRows || columns < Screen::kColumns) {
    refusal = "dubsort: the terminal is " + std::to_string(columns) + " columns by " + std::to_string(rows) +
              " rows; Dubsort needs at least 80 columns by 24 rows. Enlarge the window and start it again.\n";
    return nullptr;
  }
  if (g_target.in_use) {
    refusal = "dubsort: the terminal is already in use by this program\n";
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    refusal = std::string("dubsort: cannot use the terminal: ") + std::strerror(errno) + "\n";
    return nullptr;
  }

  g_target.input_fd = input_fd;
  g_target.output_fd = output_fd;
  g_target.wake_write_fd = wake[1];
  g_target.saved = saved;
  g_target.raw = RawMode(saved);
  g_target.raw_on = 0;
  g_target.last_row = 0;
  g_target.redraw = 0;
  g_target.in_use = 1;

  std::unique_ptr<TerminalFrontEnd> front_end(new TerminalFrontEnd(input_fd, output_fd, wake[0], options));
  front_end->painter_.SetSize(rows, columns);
  // Signals wait while the mode changes, so that none finds the terminal
  // raw with nobody yet to give it back. TCSANOW, not TCSAFLUSH: keys typed
  // before the program started are the user's first answers.
  const sigset_t handled = HandledSet();
  sigset_t previous_mask;
  sigprocmask(SIG_BLOCK, &handled, &previous_mask);
  InstallHandlers();
  TakeTerminal();
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  return front_end;
}

TerminalFrontEnd::TerminalFrontEnd(int input_fd, int output_fd, int wake_fd, const TerminalOptions& options)
    : input_fd_(input_fd), output_fd_(output_fd), wake_fd_(wake_fd), options_(options), painter_(options.colours) {}

TerminalFrontEnd::~TerminalFrontEnd() { Release(); }

std::string TerminalFrontEnd::PollKey(const Screen& screen) {
  // The search may poll for every combination it tries: a poll that finds
  // no key must cost no system call, so the input and the frame are looked
  // at only at intervals, by the clock (which needs no system call either).
  const Clock::time_point now = Clock::now();
  if (keys_.empty() && now >= next_input_check_) {
    next_input_check_ = now + options_.frame_interval / 3;
    ReadInput();
    SettleEscape(now);
  }
  if (now >= next_frame_) Show(screen);
  return TakeKey();
}

std::optional<std::string> TerminalFrontEnd::WaitKey(const Screen& screen) {
  for (;;) {
    Show(screen);
    if (!keys_.empty()) return TakeKey();
    if (input_ended_) return std::nullopt;
    int timeout = -1;
    if (decoder_.pending_lone_escape()) {
      const auto left = escape_read_at_ + options_.escape_timeout - Clock::now();
      timeout = static_cast<int>(std::max<long long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
    }
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (fds[1].revents != 0) {
      char drain[64];
      while (read(wake_fd_, drain, sizeof drain) > 0) {
      }
    }
    if (ready > 0 && fds[0].revents != 0) ReadInput();
    SettleEscape(Clock::now());
  }
}

void TerminalFrontEnd::Finish(const Screen& screen, int) {
  if (released_) return;
  Show(screen);
  Release();
  if (options_.dump_fd >= 0) WriteAll(options_.dump_fd, DumpScreen(screen, false));
}

void TerminalFrontEnd::Show(const Screen& screen) {
  if (g_target.redraw) {
    g_target.redraw = 0;
    int rows = Screen::kTextRows;
    int columns = Screen::kColumns;
    if (!TerminalSize(output_fd_, rows, columns)) TerminalSize(input_fd_, rows, columns);
    painter_.SetSize(rows, columns);
    painter_.Invalidate();
  }
  next_frame_ = Clock::now() + options_.frame_interval;
  if (!painter_.Behind(screen)) return;
  const std::string frame = painter_.Frame(screen);
  // A signal that lands while the frame goes out must give the terminal back
  // below the lower of the old and the new screen, whichever part is shown.
  const int shown_last_row = g_target.last_row;
  g_target.last_row = std::max(shown_last_row, painter_.last_row());
  WriteAll(output_fd_, frame);
  g_target.last_row = painter_.last_row();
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

// An ESC that was the last byte read and has waited out the timeout alone is
// the ESC key; terminals send the rest of a sequence in the same write.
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
  const sigset_t handled = HandledSet();
  sigset_t previous_mask;
  sigprocmask(SIG_BLOCK, &handled, &previous_mask);
  GiveTerminalBack();
  RestoreHandlers();
  close(g_target.wake_write_fd);
  g_target.wake_write_fd = -1;
  g_target.in_use = 0;
  // A signal that came meanwhile now meets the handler the program started
  // with, with the terminal already given back.
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  close(wake_fd_);
  if (options_.owns_output) close(output_fd_);
}

}  // namespace dubsort
