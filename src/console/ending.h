#pragma once

namespace dubsort {

// Thrown by whatever ends the program; caught in main (and in tests), which
// hands `status` to the front end and returns it as the exit status.
struct ProgramEnd {
  int status = 0;
};

// Ends the program at once, leaving the screen as it is.
[[noreturn]] inline void EndProgram(int status = 0) { throw ProgramEnd{status}; }

// An operation that could not be carried out, such as opening a track file.
// `code` is the program's failure number (75 file missing, 76 path not found,
// ...). The main flow's failure trap catches it.
struct Failure {
  int code = 0;
};

}  // namespace dubsort
