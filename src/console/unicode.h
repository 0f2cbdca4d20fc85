#pragma once

#include <cstddef>
#include <string_view>

namespace dubsort {

// One character of UTF-8 text from outside the program (a tag, a file name).
struct Utf8Character {
  char32_t point = 0;       // kMalformed for bytes that are not UTF-8
  std::size_t length = 1;   // the bytes it takes; 1 for a malformed byte
};

inline constexpr char32_t kMalformed = 0xFFFFFFFF;

// The character at the start of `text`, which is not empty. Overlong forms,
// surrogates, values beyond U+10FFFF and cut-off sequences are malformed, one
// byte at a time.
Utf8Character NextCharacter(std::string_view text);

// Characters that steer a terminal or the layout of a line instead of showing
// something: C0, DEL and C1, the bidirectional controls (U+202A-202E,
// U+2066-2069, the marks U+200E, U+200F and U+061C), and the line and
// paragraph separators. Text from outside shows each of them as "?".
bool IsControlCharacter(char32_t point);

// The columns a terminal gives a character that is not a control character:
// 2 for the East Asian wide and fullwidth ones, 0 for combining marks and the
// characters that show nothing of their own (joiners, variation selectors,
// the vowels and finals of conjoining Hangul), 1 for every other.
int DisplayWidth(char32_t point);

}  // namespace dubsort
