#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dubsort {

// The glyph of a code page 437 byte as UTF-8. Bytes 0..31 and 127 are the PC's
// glyphs (24 is an up arrow, 25 a down arrow), never control codes; byte 0 is
// shown as a space.
std::string_view Cp437ToUtf8(std::uint8_t ch);

// The code page 437 byte for a Unicode code point, or -1 when the code page has
// no such character.
int UnicodeToCp437(char32_t code_point);

// A row of code page 437 bytes as UTF-8.
std::string Cp437TextToUtf8(std::string_view bytes);

}  // namespace dubsort
