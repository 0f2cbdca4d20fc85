#include "console/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "console/ending_signals.h"
#include "console/terminal_painter.h"

namespace dubsort {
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
  char reset[16] = {};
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
  char farewell[64];
  std::size_t length = 0;
  for (const char* c = g_target.reset; *c != '\0' && length < sizeof g_target.reset; ++c) farewell[length++] = *c;
  length += FormatFarewell(g_target.last_row, farewell + length, sizeof farewell - length);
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

void OnEndingSignal(int sig) {
  // A child still reading a disc and a half-written file go first, then the
  // terminal; the default action then ends the process the way the shell
  // expects (Ctrl+C gives status 130).
  RunEndingCleanups();
  GiveTerminalBack();
  RaiseWithDefaultAction(sig);
}

void OnSuspend(int) {
  const int saved_errno = errno;
  GiveTerminalBack();
  RaiseWithDefaultAction(SIGTSTP);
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

bool TerminalClaimed() { return g_target.in_use != 0; }

void ClaimTerminal(const TerminalClaim& claim) {
  g_target.input_fd = claim.input_fd;
  g_target.output_fd = claim.output_fd;
  g_target.wake_write_fd = claim.wake_write_fd;
  g_target.saved = claim.saved;
  g_target.raw = RawMode(claim.saved);
  std::size_t length = 0;
  for (const char* c = claim.reset; *c != '\0' && length + 1 < sizeof g_target.reset; ++c) {
    g_target.reset[length++] = *c;
  }
  g_target.reset[length] = '\0';
  g_target.raw_on = 0;
  g_target.last_row = 0;
  g_target.redraw = 0;
  g_target.in_use = 1;
  // Signals wait while the mode changes, so that none finds the terminal
  // raw with nobody yet to give it back. TCSANOW, not TCSAFLUSH: keys typed
  // before the program started are the user's first answers.
  const sigset_t handled = HandledSet();
  sigset_t previous_mask;
  sigprocmask(SIG_BLOCK, &handled, &previous_mask);
  InstallHandlers();
  TakeTerminal();
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}

void ReleaseTerminal() {
  if (!g_target.in_use) return;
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
}

bool TakeRedrawRequest() {
  if (!g_target.redraw) return false;
  g_target.redraw = 0;
  return true;
}

void NoteShownLastRow(int row) { g_target.last_row = row; }

int ShownLastRow() { return g_target.last_row; }

}  // namespace dubsort
