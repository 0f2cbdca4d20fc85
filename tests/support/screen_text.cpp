/*
 * Turns screen cells into strings a test can compare with literals: glyphs as UTF-8, colours as
 * hex digits, or code page bytes. Rows and columns count from 1. ScreenText builds on RowText, so
 * both trim blanks alike.
 */
#include "support/screen_text.h"

#include "console/cp437.h"
#include "console/glyphs.h"

namespace dubsort::testing {

std::string RowText(const Screen& screen, int row) {
  int length = Screen::kColumns;
  // The blank compared with takes the cell's own colours, so a space on a coloured background is
  // trimmed too.
  while (length > 0 && screen.at(row, length) == Cell{' ', screen.at(row, length).fg, screen.at(row, length).bg}) {
    --length;
  }
  const GlyphSet utf8 = GlyphSet::Utf8();
  std::string text;
  for (int column = 1; column <= length; ++column) text += utf8.Of(screen.at(row, column)).bytes;
  return text;
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  int last = 0;
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    // Keeps the last row with text, so empty rows above it survive: "a" in row 1 and "b" in row 3
    // give "a\n\nb".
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
    // The mask keeps the index within the 16 digits; colour 14 gives 'E'.
    colours += kHex[(foreground ? cell.fg : cell.bg) & 0xF];
  }
  return colours;
}
}  // namespace

std::string Foregrounds(const Screen& screen, int row) { return Colours(screen, row, true); }
std::string Backgrounds(const Screen& screen, int row) { return Colours(screen, row, false); }

std::string RowBytes(const Screen& screen, int row) {
  std::string bytes;
  for (int column = 1; column <= Screen::kColumns; ++column) bytes += static_cast<char>(screen.at(row, column).ch);
  return bytes;
}

std::string Cp437TextToUtf8(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += Cp437ToUtf8(static_cast<std::uint8_t>(c));
  return text;
}

}  // namespace dubsort::testing
