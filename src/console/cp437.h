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

// UTF-8 text from outside (a tag, a playlist) as code page 437 bytes for the
// screen, one byte per character: "?" for a character the code page lacks,
// for a control character (IsControlCharacter: the cells would show C0 and
// DEL as the PC's glyphs, which they are not) and for each byte of malformed
// UTF-8.
std::string Utf8TextToCp437(std::string_view text);

// The same text kept in UTF-8, with "?" for control characters (the
// bidirectional ones and the line separators too) and malformed bytes, so
// that it can go to a terminal or a file without doing anything there.
std::string PrintableUtf8(std::string_view text);

// The text with "?" for each of the control characters that steer the
// layout of a line, the bidirectional controls and the line and paragraph
// separators (IsControlCharacter above U+009F), and everything else as it
// is, malformed bytes included: for a format that has escapes of its own
// for C0, DEL and C1 and its own rule for malformed bytes (JSON).
std::string WithoutLayoutControls(std::string_view text);

}  // namespace dubsort
