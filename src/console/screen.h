#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dubsort {

// One character cell: a code page 437 byte and its colour pair (PC palette
// numbers, foreground 0..15, background 0..15 shown modulo 8).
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
  // Row 1..24, column 1..80; anything else is clamped into that range.
  void MoveCursor(int row, int column);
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
  void ScrollUp();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int fg_ = 7;
  int bg_ = 0;
};

}  // namespace dubsort
