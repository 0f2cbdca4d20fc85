#include "console/screen_render.h"

#include <string_view>

#include "console/glyphs.h"

namespace dubsort {
namespace {

// PC palette order (blue, green, cyan, red, ...) to ANSI order (red, green,
// yellow, blue, ...): the PC puts blue in bit 0, ANSI puts red there.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A cell that shows nothing: a space or NUL on black, whatever its foreground.
bool IsBlank(const Cell& cell) { return (cell.ch == ' ' || cell.ch == 0) && cell.text_size == 0; }

bool ShowsNothing(const Cell& cell) { return IsBlank(cell) && cell.bg % 8 == 0; }

}  // namespace

ColourMode ColourModeFor(const char* term, const char* no_color) {
  if (no_color != nullptr && *no_color != '\0') return ColourMode::kNoColour;
  if (term != nullptr && std::string_view(term) == "linux") return ColourMode::kBoldBright;
  return ColourMode::kSgr16;
}

std::string CellSgr(const Cell& cell, ColourMode mode) {
  // Foregrounds 16-31 would blink on a PC; the program never uses them, and
  // they show as their steady colour.
  const int fg = cell.fg & 15;
  const int bg = cell.bg % 8;
  std::string sgr = "\x1b[0";
  if (mode == ColourMode::kNoColour) {
    if (fg == 8) sgr += ";2";
    if (bg != 0) sgr += ";7";
  } else {
    const bool bright = fg >= 8;
    if (bright && mode == ColourMode::kBoldBright) sgr += ";1";
    sgr += ';';
    sgr += std::to_string((bright && mode == ColourMode::kSgr16 ? 90 : 30) + kAnsiColour[fg % 8]);
    sgr += ';';
    sgr += std::to_string(40 + kAnsiColour[bg]);
  }
  sgr += 'm';
  return sgr;
}

int LastWrittenRow(const Screen& screen) {
  for (int row = Screen::kTextRows; row >= 1; --row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (!ShowsNothing(screen.at(row, column))) return row;
    }
  }
  return 0;
}

std::string DumpScreen(const Screen& screen, bool ansi, bool ascii) {
  const GlyphSet glyphs = ascii ? GlyphSet::Ascii() : GlyphSet::Utf8();
  // Trailing blanks go whatever their colours, so that the coloured lines
  // carry exactly the text of the plain ones.
  std::string dump;
  int last_line = 0;
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    int length = Screen::kColumns;
    while (length > 0 && IsBlank(screen.at(row, length))) --length;
    if (length == 0) {
      dump += '\n';
      continue;
    }
    if (ansi) dump += "\x1b[0m";
    const Cell* previous = nullptr;
    for (int column = 1; column <= length; ++column) {
      const Cell& cell = screen.at(row, column);
      if (glyphs.Columns(cell) == 0) continue;  // drawn with the left half of its character
      if (ansi && (previous == nullptr || cell.fg != previous->fg || cell.bg != previous->bg)) {
        dump += CellSgr(cell, ColourMode::kSgr16);
      }
      dump += glyphs.Of(cell).bytes;
      previous = &cell;
    }
    if (ansi) dump += "\x1b[0m";
    dump += '\n';
    last_line = static_cast<int>(dump.size());
  }
  dump.resize(static_cast<std::size_t>(last_line));
  return dump;
}

}  // namespace dubsort
