#pragma once

#include <termios.h>

namespace dubsort {

// The process's signal handlers while a terminal front end runs, and the one
// piece of state they need: a handler is handed nothing but the signal's
// number. Ending signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT) give the
// terminal back and then end the process as their default action would;
// SIGTSTP gives it back while the process is stopped and takes it again on
// the way back; SIGCONT and SIGWINCH ask for a full redraw. Each of those
// also wakes the poll loop through `wake_write_fd`.

struct TerminalClaim {
  int input_fd = -1;
  int output_fd = -1;
  int wake_write_fd = -1;  // write end of a non-blocking pipe
  termios saved{};         // the mode to give back
  // Sent before the farewell when the terminal is given back: what ends a
  // mode that a frame cut off by a signal may have left on (at most 15
  // bytes, longer is cut).
  const char* reset = "";
};

// True while a terminal is claimed.
bool TerminalClaimed();
// Installs the handlers and puts the terminal into raw mode, with the
// handled signals held back meanwhile. A signal ignored from the start
// (nohup) stays ignored.
void ClaimTerminal(const TerminalClaim& claim);
// Gives the terminal back, puts back the handlers the program started with
// and closes the wake pipe's write end.
void ReleaseTerminal();
// True once after each resize or resume: the terminal's contents and size
// must be found anew.
bool TakeRedrawRequest();
// The last row of what the terminal shows, for the farewell (see
// FormatFarewell).
void NoteShownLastRow(int row);
int ShownLastRow();

}  // namespace dubsort
