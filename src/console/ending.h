#pragma once

namespace dubsort {

// Thrown by whatever ends the program; caught in main (and in tests), which
// hands `status` to the front end and returns it as the exit status.
struct ProgramEnd {
  int status = 0;
};

// Ends the program at once, leaving the screen as it is.
[[noreturn]] inline void EndProgram(int status = 0) { throw ProgramEnd{status}; }

}  // namespace dubsort
