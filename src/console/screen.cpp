#include "console/screen.h"

#include <algorithm>

#include "console/cp437.h"

namespace dubsort {

Screen::Screen() = default;

void Screen::Clear() {
  // One row filled and copied: a row is copied as one block, where filling
  // every row cell by cell takes ten times as long (the search clears the
  // screen once, and is otherwise done in microseconds).
  cells_[0].fill(Blank());
  for (int r = 1; r < kTextRows; ++r) cells_[r] = cells_[0];
  row_ = 1;
  column_ = 1;
}

void Screen::MoveCursor(int row, int column) {
  row_ = std::clamp(row, 1, kTextRows);
  column_ = std::clamp(column, 1, kColumns + 1);
}

void Screen::SetColours(int foreground, int background) {
  fg_ = static_cast<std::uint8_t>(foreground);
  bg_ = static_cast<std::uint8_t>(background);
}

void Screen::Put(std::uint8_t ch) {
  if (column_ > kColumns) LineEnd();
  Release(column_);
  cells_[row_ - 1][column_ - 1] = Cell{ch, fg_, bg_};
  ++column_;
}

void Screen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<std::uint8_t>(c));
}

void Screen::PutCharacter(std::string_view utf8, int width, std::uint8_t cp437) {
  const bool wide = width == 2;
  if (column_ + (wide ? 1 : 0) > kColumns) LineEnd();
  Release(column_);
  if (wide) Release(column_ + 1);
  Cell cell{cp437, fg_, bg_, wide ? Cell::Span::kWideLeft : Cell::Span::kOne};
  cell.text_size = static_cast<std::uint8_t>(std::min(utf8.size(), Cell::kMostTextBytes));
  std::copy_n(utf8.begin(), cell.text_size, cell.text.begin());
  cells_[row_ - 1][column_ - 1] = cell;
  ++column_;
  if (wide) cells_[row_ - 1][column_++ - 1] = Cell{' ', fg_, bg_, Cell::Span::kWideRight};
}

void Screen::JoinToPrevious(std::string_view utf8) {
  if (column_ == 1) return;
  auto& row = cells_[row_ - 1];
  int at = column_ - 2;
  if (row[at].span == Cell::Span::kWideRight) --at;
  Cell& cell = row[at];
  if (cell.text_size == 0) {
    // A code page cell takes its glyph as its text (which leaves room).
    const std::string_view glyph = Cp437ToUtf8(cell.ch);
    cell.text_size = static_cast<std::uint8_t>(glyph.size());
    std::copy(glyph.begin(), glyph.end(), cell.text.begin());
  }
  if (cell.text_size + utf8.size() > Cell::kMostTextBytes) return;
  std::copy(utf8.begin(), utf8.end(), cell.text.begin() + cell.text_size);
  cell.text_size = static_cast<std::uint8_t>(cell.text_size + utf8.size());
}

void Screen::Release(int column) {
  auto& row = cells_[row_ - 1];
  const Cell& cell = row[column - 1];
  // A terminal blanks the other half of a wide character written over; the
  // screen does the same, so that the two agree.
  Cell* other = nullptr;
  if (cell.span == Cell::Span::kWideLeft) other = &row[column];
  if (cell.span == Cell::Span::kWideRight) other = &row[column - 2];
  if (other != nullptr) *other = Cell{' ', other->fg, other->bg};
}

void Screen::LineEnd() {
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void Screen::ScrollUp() {
  std::move(cells_.begin() + 1, cells_.begin() + kTextRows, cells_.begin());
  cells_[kTextRows - 1].fill(Blank());
}

}  // namespace dubsort
