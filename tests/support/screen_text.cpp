#include "support/screen_text.h"

#include "console/cp437.h"

namespace dubsort::testing {

std::string RowText(const Screen& screen, int row) {
  std::string bytes = screen.RowBytes(row);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp437TextToUtf8(bytes);
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  int last = 0;
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    if (!RowText(screen, row).empty()) last = row;
  }
  for (int row = 1; row <= last; ++row) text += RowText(screen, row) + (row < last ? "\n" : "");
  return text;
}

namespace {
std::string Colours(const Screen& screen, int row, bool foreground) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string colours;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.at(row, column);
    colours += kHex[(foreground ? cell.fg : cell.bg) & 0xF];
  }
  return colours;
}
}  // namespace

std::string Foregrounds(const Screen& screen, int row) { return Colours(screen, row, true); }
std::string Backgrounds(const Screen& screen, int row) { return Colours(screen, row, false); }

}  // namespace dubsort::testing
