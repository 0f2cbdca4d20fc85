#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dubsort {

// Sheets and lists come from every kind of machine; each reader turns its
// bytes into UTF-8 here, once, before it reads a word of them.

// What a text without a byte order mark that is not valid UTF-8 was
// written in.
enum class LegacyText {
  kWindows1252,  // the common encoding of sheets and lists written on Windows
  kAsItStands,   // none: the bytes are kept (a format that is UTF-8 by name)
};

// The text of `bytes` as UTF-8: after a UTF-8 byte order mark, the rest as
// it stands; after a UTF-16 one (FF FE little-endian, FE FF big-endian),
// decoded, a lone surrogate or an odd last byte becoming U+FFFD; without a
// mark, valid UTF-8 as it stands and anything else as `legacy` says.
std::string TextAsUtf8(std::string_view bytes, LegacyText legacy = LegacyText::kWindows1252);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Each byte as the character of ISO 8859-1 it is (the same code point).
std::string Latin1AsUtf8(std::string_view bytes);

// Each byte as its Windows-1252 character; the five bytes that code page
// leaves out become the C1 controls of their value, as browsers read them.
std::string Windows1252AsUtf8(std::string_view bytes);

// The way back: the Windows-1252 bytes of UTF-8 `text`, or nothing when it
// holds a character the code page lacks or is no UTF-8. A file named in
// those bytes on a machine that keeps names as it was given them is found
// by this spelling of its name.
std::optional<std::string> Utf8AsWindows1252(std::string_view text);

// Appends code point `point` to `text` as UTF-8.
void AppendUtf8(char32_t point, std::string& text);

}  // namespace dubsort
