#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dubsort {

// One character cell: a code page 437 byte and its colour pair, as the PC
// palette numbers the program set. Showing a background modulo 8 (and a
// foreground of 16 or more as blinking) is up to the front end.
//
// Text from outside the program (a title), on a front end that shows Unicode,
// keeps its own characters: such a cell holds the UTF-8 of one character with
// the marks of no width that go with it, and `ch` the code page's nearest
// byte for what shows only the code page. A character two columns wide takes
// its cell and the next, which holds nothing of its own.
struct Cell {
  // Room for a character and a few combining marks; marks beyond it are left
  // out, so that no text can make a cell grow.
  static constexpr std::size_t kMostTextBytes = 15;
  enum class Span : std::uint8_t { kOne, kWideLeft, kWideRight };

  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  Span span = Span::kOne;
  std::uint8_t text_size = 0;
  std::array<char, kMostTextBytes> text{};

  // The cell's own UTF-8; empty for a code page cell.
  std::string_view Text() const { return {text.data(), text_size}; }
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
  // Writes one character that is no code page byte (see Cell): its UTF-8,
  // 1 or 2 columns wide, and the byte that stands for it in the code page. A
  // wide character that does not fit in the rest of the row goes whole to
  // the next, as a terminal puts it.
  void PutCharacter(std::string_view utf8, int width, std::uint8_t cp437);
  // Adds a character of no width (a combining mark, a joiner) to the one
  // before the cursor, while its cell has room; at column 1 there is none.
  void JoinToPrevious(std::string_view utf8);
  // Column 1 of the next row, scrolling when on row 24.
  void LineEnd();

  int cursor_row() const { return row_; }
  // 1..80, or 81 while a wrap is pending after column 80.
  int cursor_column() const { return column_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }

  bool operator==(const Screen&) const = default;

 private:
  Cell Blank() const { return Cell{' ', fg_, bg_}; }
  // Blanks the rest of a wide character that the cell in `column` of the
  // cursor's row is half of, before that cell is written.
  void Release(int column);
  void ScrollUp();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
};

}  // namespace dubsort
