#include "console/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace dubsort {
namespace {

std::string Hex(char32_t point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(point));
  return text;
}

struct WidthCase {
  char32_t point;
  int width;
};

TEST(DisplayWidth, ByCharacter) {
  const WidthCase cases[] = {
      // one column: ASCII, Latin, Greek, Cyrillic, the code page's glyphs
      {U'A', 1}, {U'~', 1}, {0x00E9, 1}, {0x00FF, 1}, {0x0391, 1}, {0x044F, 1}, {0x2591, 1}, {0x2554, 1},
      {0x00AD, 1},   // the soft hyphen is seen
      {0x0600, 1},   // an Arabic number sign is seen
      {0x0E01, 1},   // Thai letter
      {0x0903, 1},   // a spacing mark of Devanagari
      {0x1F1E6, 1},  // a regional indicator: two make a flag of two columns
      {0x2026, 1},   // ellipsis (ambiguous width: narrow)
      {0xFF61, 1},   // halfwidth katakana full stop
      {0x10FFFD, 1},
      // no column: combining marks, joiners, variation selectors, conjoining
      // Hangul vowels and finals
      {0x0300, 0}, {0x0301, 0}, {0x036F, 0}, {0x0483, 0}, {0x0591, 0}, {0x064B, 0}, {0x093C, 0}, {0x0E31, 0},
      {0x1AB0, 0}, {0x1DC0, 0}, {0x20D0, 0}, {0x20E3, 0}, {0x302A, 0}, {0x3099, 0}, {0xFE20, 0},
      {0x200B, 0}, {0x200C, 0}, {0x200D, 0}, {0x2060, 0}, {0xFEFF, 0},
      {0xFE00, 0}, {0xFE0F, 0}, {0xE0100, 0}, {0xE0001, 0},
      {0x1160, 0}, {0x11A8, 0}, {0x11FF, 0}, {0xD7B0, 0},
      // two columns: East Asian wide and fullwidth
      {0x1100, 2}, {0x115F, 2},                  // Hangul initials
      {0x2E80, 2}, {0x3000, 2}, {0x3042, 2},     // CJK radicals, ideographic space, hiragana
      {0x30A2, 2}, {0x4E00, 2}, {0x65E5, 2},     // katakana, ideographs
      {0x9FFF, 2}, {0xAC00, 2}, {0xD7A3, 2},     // Hangul syllables
      {0xF900, 2}, {0xFE30, 2}, {0xFF01, 2},     // compatibility ideographs, fullwidth forms
      {0xFF21, 2}, {0xFFE0, 2}, {0xFFE6, 2},
      {0x1F300, 2}, {0x1F3B5, 2}, {0x1F600, 2},  // emoji of emoji presentation
      {0x1F3FB, 2},                              // a skin tone
      {0x231A, 2}, {0x2614, 2}, {0x26A1, 2},
      {0x20000, 2}, {0x2A6DF, 2}, {0x2FFFD, 2}, {0x30000, 2}, {0x3FFFD, 2},
      // the edges of wide ranges
      {0x303F, 1}, {0xA4D0, 1}, {0xD7B0 - 1, 1}, {0xFF60, 2}, {0xFF61, 1}, {0xFFE7, 1}, {0x1F64F, 2},
      {0x1F650, 1},
  };
  for (const WidthCase& c : cases) EXPECT_EQ(DisplayWidth(c.point), c.width) << Hex(c.point);
}

TEST(IsControlCharacter, TheCharactersThatSteerATerminal) {
  const char32_t controls[] = {0x00, 0x07, 0x09, 0x0A, 0x0D, 0x1B, 0x1F, 0x7F, 0x80, 0x85, 0x9B, 0x9F,
                               // bidirectional embeddings, overrides, isolates and marks
                               0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069,
                               0x200E, 0x200F, 0x061C,
                               // line and paragraph separators
                               0x2028, 0x2029};
  for (char32_t point : controls) EXPECT_TRUE(IsControlCharacter(point)) << Hex(point);
  const char32_t shown[] = {0x20, 0x7E, 0xA0, 0xAD, 0x200B, 0x200D, 0x2027, 0x202F, 0x2065, 0x206A, 0xFEFF,
                            0x061B, 0x061D, 0x200A, 0x2010};
  for (char32_t point : shown) EXPECT_FALSE(IsControlCharacter(point)) << Hex(point);
}

struct DecodeCase {
  const char* bytes;
  char32_t point;
  std::size_t length;
};

TEST(NextCharacter, OneCharacterOrOneMalformedByte) {
  const DecodeCase cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9x", 0xE9, 2},
      {"\xE6\x97\xA5", 0x65E5, 3},
      {"\xF0\x9F\x8E\xB5", 0x1F3B5, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", kMalformed, 1},              // a continuation byte alone
      {"\xC0\xAF", kMalformed, 1},          // overlong
      {"\xE0\x80\xAF", kMalformed, 1},      // overlong
      {"\xED\xA0\x80", kMalformed, 1},      // a surrogate
      {"\xF4\x90\x80\x80", kMalformed, 1},  // beyond U+10FFFF
      {"\xE6\x97", kMalformed, 1},          // cut off
      {"\xE6\x97x", kMalformed, 1},         // broken off
      {"\xFF", kMalformed, 1},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    const Utf8Character character = NextCharacter(c.bytes);
    EXPECT_EQ(static_cast<std::uint32_t>(character.point), static_cast<std::uint32_t>(c.point));
    EXPECT_EQ(character.length, c.length);
  }
}

}  // namespace
}  // namespace dubsort
