#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/unicode.h"

namespace dubsort {
namespace {

// The code page both ways: a character to its byte, and that byte's glyph.
// A letter that only looks like a glyph (the ohm sign, Greek mu, Greek beta)
// takes the glyph's byte, and the byte still shows the code page's own
// glyph; the replacement character is in no code page.
TEST(CodePage437, LookAlikesBothWays) {
  struct Case {
    char32_t point;
    int byte;           // -1: not in the code page
    const char* glyph;  // the byte's
  };
  const Case cases[] = {
      {U'A', 65, "A"},
      {U'\u00B5', 230, "\xC2\xB5"},  // the micro sign is the code page's
      {U'\u03BC', 230, "\xC2\xB5"},  // Greek mu looks like it
      {U'\u03A9', 234, "\xCE\xA9"},  // Greek omega is the code page's
      {U'\u2126', 234, "\xCE\xA9"},  // the ohm sign looks like it
      {U'\u00DF', 225, "\xC3\x9F"},  // sharp s is the code page's
      {U'\u03B2', 225, "\xC3\x9F"},  // Greek beta looks like it
      {U'\u263A', 1, "\xE2\x98\xBA"},
      {U'\u00A0', 255, "\xC2\xA0"},
      {U'\uFFFD', -1, nullptr},
      {U'\u03C9', -1, nullptr},      // small omega: no look-alike of the code page
      {U'\u2127', -1, nullptr},      // the inverted ohm sign neither
      {0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.point));
    EXPECT_EQ(UnicodeToCp437(c.point), c.byte);
    if (c.byte < 0) continue;
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(c.byte)), c.glyph);
  }
}

// Every glyph is one character and leads back to its byte, but byte 0,
// which shows as a space.
TEST(CodePage437, EveryGlyphLeadsBackToItsByte) {
  EXPECT_EQ(Cp437ToUtf8(0), " ");
  for (int byte = 1; byte < 256; ++byte) {
    const std::string_view glyph = Cp437ToUtf8(static_cast<std::uint8_t>(byte));
    ASSERT_FALSE(glyph.empty()) << byte;
    const Utf8Character character = NextCharacter(glyph);
    EXPECT_EQ(character.length, glyph.size()) << byte;
    EXPECT_EQ(UnicodeToCp437(character.point), byte) << byte;
  }
}

struct TextCase {
  const char* utf8;
  const char* cp437;      // as bytes of the code page
  const char* printable;  // as UTF-8
};

TEST(Utf8Text, ToCodePage437AndToPrintableUtf8) {
  const TextCase cases[] = {
      // text                          code page 437         printable UTF-8
      {"Opening Night",                "Opening Night",      "Opening Night"},
      {"",                             "",                   ""},
      // in the code page: one byte each
      {"Bj\xC3\xB6rk",                 "Bj\x94rk",           "Bj\xC3\xB6rk"},                 // ö
      {"Caf\xC3\xA9 \xC2\xBD",         "Caf\x82 \xAB",       "Caf\xC3\xA9 \xC2\xBD"},         // é ½
      {"\xE2\x98\xBA",                 "\x01",               "\xE2\x98\xBA"},                 // ☺ is a glyph
      // a letter that looks like a glyph takes its byte, and stays itself in UTF-8
      {"5 \xC2\xB5s",                  "5 \xE6s",            "5 \xC2\xB5s"},                  // micro sign
      {"\xCE\xBCs",                    "\xE6s",              "\xCE\xBCs"},                    // Greek mu
      {"10 \xE2\x84\xA6",              "10 \xEA",            "10 \xE2\x84\xA6"},              // ohm sign
      // not in the code page: one "?" per character
      {"\xE2\x80\x93",                 "?",                  "\xE2\x80\x93"},                 // en dash
      {"\xE6\x97\xA5\xE6\x9C\xAC",     "??",                 "\xE6\x97\xA5\xE6\x9C\xAC"},     // 日本
      {"\xF0\x9F\x8E\xB5",             "?",                  "\xF0\x9F\x8E\xB5"},             // a four-byte emoji
      {"a\xEF\xBF\xBD" "b",            "a?b",                "a\xEF\xBF\xBD" "b"},            // U+FFFD is a character
      // control characters: never passed on, whatever the code page shows
      {"A\tB",                         "A?B",                "A?B"},
      {"\x1B[31mRed\x07",              "?[31mRed?",          "?[31mRed?"},
      {"line\r\n",                     "line??",             "line??"},
      {"\x7F",                         "?",                  "?"},
      {"\xC2\x9B" "2J",                "?2J",                "?2J"},                          // C1 CSI
      // the bidirectional controls and the separators: a name shown reversed
      // or cut into lines would not be the name
      {"a\xE2\x80\xAE" "cba",          "a?cba",              "a?cba"},                        // U+202E
      {"\xE2\x81\xA6x\xE2\x81\xA9",    "?x?",                "?x?"},                          // U+2066 U+2069
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "???",              "???"},                          // LRM RLM ALM
      {"1\xE2\x80\xA8" "2\xE2\x80\xA9", "1?2?",               "1?2?"},                         // U+2028 U+2029
      {"\xE2\x80\xAA\xE2\x80\xAD",       "??",                 "??"},                           // U+202A U+202D
      {"\xE2\x81\xA7\xE2\x81\xA8",       "??",                 "??"},                           // U+2067 U+2068
      {"\xE2\x80\xA9\xE2\x80\xAF",       "??",                 "?\xE2\x80\xAF"},                 // U+202F is a space
      // malformed UTF-8: one "?" per byte
      {"\xFF",                         "?",                  "?"},
      {"a\xC3",                        "a?",                 "a?"},                           // cut off
      {"\xC0\xAF",                     "??",                 "??"},                           // overlong "/"
      {"\xED\xA0\x80",                 "???",                "???"},                          // a surrogate
      {"\xE2\x82" "x",                 "??x",                "??x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8TextToCp437(c.utf8), c.cp437);
    EXPECT_EQ(PrintableUtf8(c.utf8), c.printable);
  }
}

// For JSON, which has escapes of its own for control characters and its
// own rule for malformed bytes: only the layout controls are replaced.
TEST(Utf8Text, WithoutLayoutControlsKeepsEverythingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\xE2\x80\xAE" "cba\xE2\x81\xA9",  "a?cba?"},
      {"\xD8\x9C\xE2\x80\x8E\xE2\x80\xA8",  "???"},
      {"A\tB\x7F\xC2\x85",                 "A\tB\x7F\xC2\x85"},  // controls stay
      {"a\xFF\xC3",                       "a\xFF\xC3"},           // malformed bytes stay
      {"Bj\xC3\xB6rk \xE2\x80\x93",         "Bj\xC3\xB6rk \xE2\x80\x93"},
  };
  for (const auto& [text, kept] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WithoutLayoutControls(text), kept);
  }
}

}  // namespace
}  // namespace dubsort
