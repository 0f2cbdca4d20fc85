#include "console/screen.h"

#include <algorithm>

namespace dubsort {

Screen::Screen() = default;

void Screen::Clear() {
  for (int r = 0; r < kTextRows; ++r) cells_[r].fill(Blank());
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
  cells_[row_ - 1][column_ - 1] = Cell{ch, fg_, bg_};
  ++column_;
}

void Screen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<std::uint8_t>(c));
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

std::string Screen::RowBytes(int row) const {
  std::string bytes(kColumns, ' ');
  for (int c = 0; c < kColumns; ++c) bytes[c] = static_cast<char>(cells_[row - 1][c].ch);
  return bytes;
}

}  // namespace dubsort
