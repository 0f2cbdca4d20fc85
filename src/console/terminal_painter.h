#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/glyphs.h"
#include "console/screen.h"
#include "console/screen_render.h"

namespace dubsort {

// Builds the frames that bring a terminal from what it shows to a Screen:
// only the cells that changed, each with its colours, in one buffer. Knows no
// file descriptors, so that tests can replay its frames.
class TerminalPainter {
 public:
  explicit TerminalPainter(ColourMode mode, GlyphSet glyphs = GlyphSet::Utf8())
      : mode_(mode), glyphs_(std::move(glyphs)) {}

  // The terminal's size. One smaller than 80x24 (shrunk while the program
  // runs) is shown kNotice, centred, instead of the screen, until it is
  // large enough again; then the whole screen is drawn anew.
  void SetSize(int rows, int columns);
  // Forget what the terminal shows: the next frame clears it and paints
  // every cell (after a resize, or when the program was suspended).
  void Invalidate() {
    shown_.reset();
    notice_shown_ = false;
  }
  // True when the terminal does not show `screen` yet (or the notice, while
  // it is too small).
  bool Behind(const Screen& screen) const;
  // The bytes of the next frame; afterwards the terminal shows `screen` (or
  // the notice).
  std::string Frame(const Screen& screen);
  // The last row drawn on: LastWrittenRow of the screen shown, or the
  // notice's row; 0 before the first frame.
  int last_row() const { return last_row_; }

  static constexpr std::string_view kNotice = "Dubsort needs at least 80 columns by 24 rows.";

 private:
  bool Fits() const { return rows_ >= Screen::kTextRows && columns_ >= Screen::kColumns; }
  std::string Notice();

  ColourMode mode_;
  GlyphSet glyphs_;
  std::optional<Screen> shown_;
  bool notice_shown_ = false;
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
