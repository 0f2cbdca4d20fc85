#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace dubsort::testing {

// A screen row as UTF-8 text with its trailing blanks removed; the cells of
// outside text as their own characters.
std::string RowText(const Screen& screen, int row);
// Rows 1..24 as UTF-8 lines joined by "\n", trailing blanks and trailing empty
// rows removed: the text of the screen as a test writes it.
std::string ScreenText(const Screen& screen);
// The foreground (or background) colour of every cell of a row, one hex digit
// per column, for comparing the colours that carry meaning with a literal.
std::string Foregrounds(const Screen& screen, int row);
std::string Backgrounds(const Screen& screen, int row);
// The 80 code page 437 bytes of a row (a cell of text gives its stand-in).
std::string RowBytes(const Screen& screen, int row);
// Code page 437 bytes as UTF-8, every byte its glyph.
std::string Cp437TextToUtf8(std::string_view bytes);

}  // namespace dubsort::testing
