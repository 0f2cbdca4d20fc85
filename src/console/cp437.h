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

// UTF-8 text from outside (a tag, a playlist) as code page 437 bytes for the
// screen, one byte per character: "?" for a character the code page lacks,
// for a control character (C0, DEL, C1: the cells would show them as the PC's
// glyphs, which they are not) and for each byte of malformed UTF-8.
std::string Utf8TextToCp437(std::string_view text);

// The same text kept in UTF-8, with "?" for control characters, layout
// controls and malformed bytes, so that it can go to a terminal or a file
// without doing anything.
std::string PrintableUtf8(std::string_view text);

// The text with "?" for each layout control alone: the characters that are
// not shown but change how the text around them is, the bidirectional
// controls (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) and the
// line and paragraph separators (U+2028, U+2029). For a format that has
// escapes of its own for control characters (JSON).
std::string WithoutLayoutControls(std::string_view text);

}  // namespace dubsort
