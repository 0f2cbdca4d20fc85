#pragma once

#include <optional>
#include <string>

namespace dubsort {

// What the system's description of a terminal (its terminfo entry) says about
// the few things the program depends on.
struct TerminalKind {
  // Cursor addressing (cup): without it no screen can be drawn.
  bool addresses_cursor = true;
  // How many colours it shows (colors); -1 when the entry does not say.
  int colours = -1;
  // The line-drawing set: the strings that switch it on and off (smacs,
  // rmacs) and its pairs of VT100 character and the terminal's own (acsc).
  // Empty when the entry has none.
  std::string enter_line_drawing;
  std::string exit_line_drawing;
  std::string line_drawing_pairs;
};

// The terminfo entry of `term`; no value when `term` is null or empty, when
// the database has no such entry, or in a build without terminfo. Writes
// nothing anywhere and leaves no terminal set up behind.
std::optional<TerminalKind> ReadTerminalKind(const char* term);

}  // namespace dubsort
