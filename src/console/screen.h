#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dubsort {

// One character cell: a code page 437 byte and its colour pair, as the PC
// palette numbers the program set. Showing a background modulo 8 (and a
// foreground of 16 or more as blinking) is up to the front end.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// The 80x25 colour text screen as the program sees it. This is the truth that
// every front end shows; it knows nothing about terminals.
//
// Rows 1 to 24 are the text area that scrolls; row 25 is never written.
// After a character lands in column 80 the cursor is "past the end" (column
// 81): the move to the next row happens only when another character comes,
// so a text of exactly 80 characters followed by a line end takes one row.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kTextRows = 24;

  Screen();

  // Fills rows 1 to 24 with spaces in the current colours; cursor to 1,1.
  void Clear();
  // Row 1..24, column 1..80; anything else is clamped into that range, except
  // that column 81 is the pending wrap, so a cursor read with cursor_row()
  // and cursor_column() can be put back exactly.
  void MoveCursor(int row, int column);
  // Kept as given (as bytes); every cell written from now on carries them.
  void SetColours(int foreground, int background);
  // Writes code page 437 bytes at the cursor, wrapping at column 80 and
  // scrolling rows 1 to 24 when a wrap happens on row 24. Every byte is a
  // glyph here, control codes included; line ends come from LineEnd().
  void Write(std::string_view text);
  void Put(std::uint8_t ch);
  // Column 1 of the next row, scrolling when on row 24.
  void LineEnd();

  int cursor_row() const { return row_; }
  // 1..80, or 81 while a wrap is pending after column 80.
  int cursor_column() const { return column_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
  // The 80 code page 437 bytes of a row.
  std::string RowBytes(int row) const;

  bool operator==(const Screen&) const = default;

 private:
  Cell Blank() const { return Cell{' ', fg_, bg_}; }
  void ScrollUp();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
};

}  // namespace dubsort
