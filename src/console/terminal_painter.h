#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "console/screen.h"
#include "console/screen_render.h"

namespace dubsort {

// Builds the frames that bring a terminal from what it shows to a Screen:
// only the cells that changed, each with its colours, in one buffer. Knows no
// file descriptors, so that tests can replay its frames.
class TerminalPainter {
 public:
  explicit TerminalPainter(ColourMode mode) : mode_(mode) {}

  // The terminal's size; cells outside it are not drawn (a terminal shrunk
  // while the program runs would otherwise pile them onto its last row).
  void SetSize(int rows, int columns);
  // Forget what the terminal shows: the next frame clears it and paints
  // every cell (after a resize, or when the program was suspended).
  void Invalidate() { shown_.reset(); }
  // True when the terminal does not show `screen` yet.
  bool Behind(const Screen& screen) const { return !shown_ || *shown_ != screen; }
  // The bytes of the next frame; afterwards the terminal shows `screen`.
  std::string Frame(const Screen& screen);
  // LastWrittenRow of the screen shown, 0 before the first frame.
  int last_row() const { return last_row_; }

 private:
  ColourMode mode_;
  std::optional<Screen> shown_;
  int rows_ = Screen::kTextRows;
  int columns_ = Screen::kColumns;
  int last_row_ = 0;
};

// The bytes that give the terminal back after the screen whose last written
// row is `last_row`: colours reset, autowrap and cursor on, and the cursor at
// the start of the row below that row, so that the shell prompt follows the
// program's output. Writes into `buffer` without allocating (signal handlers
// use it) and returns the length; `size` of 48 is always enough.
std::size_t FormatFarewell(int last_row, char* buffer, std::size_t size);

}  // namespace dubsort
