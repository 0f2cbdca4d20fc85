/*
 * Checks how text in several encodings becomes UTF-8 and how UTF-8 goes back to single bytes.
 * TextAsUtf8 has to heed a byte order mark first, then keep bytes that are well-formed UTF-8, and
 * only after that fall back on what the caller's LegacyText says. IsUtf8 is tested for what counts
 * as well-formed, and the Windows-1252 and Latin-1 conversions are tested on their own, the former
 * in both directions.
 */
#include "formats/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text_fixtures.h"

namespace dubsort::testing {
namespace {

TEST(TextAsUtf8, ByteOrderMarksThenUtf8ThenWindows1252) {
  struct Case {
    const char* what;
    std::string bytes;
    // Matters just for bytes that have no mark and are not UTF-8: the same "Caf\xE9" is converted
    // under kWindows1252 and left alone under kAsItStands.
    LegacyText legacy;
    std::string text;
  };
  // In the surrogate row neither 0xD800 nor 0xDC00 has a partner, so each becomes U+FFFD, and the
  // odd last byte becomes a third one. The NUL row gives its length explicitly, since a plain
  // literal would end at the NUL.
  const Case cases[] = {
      {"ASCII", "FILE \"a.wav\" WAVE\r\n", LegacyText::kWindows1252, "FILE \"a.wav\" WAVE\r\n"},
      {"empty", "", LegacyText::kWindows1252, ""},
      {"UTF-8", "Caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5", LegacyText::kWindows1252,
       "Caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5"},
      {"UTF-8 after its mark", "\xEF\xBB\xBF" "Caf\xC3\xA9", LegacyText::kWindows1252, "Caf\xC3\xA9"},
      {"after a UTF-8 mark, bytes as they stand", "\xEF\xBB\xBF" "Caf\xE9", LegacyText::kWindows1252, "Caf\xE9"},
      {"Windows-1252", "Caf\xE9 \x80 \x9F \xFF", LegacyText::kWindows1252,
       "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC3\xBF"},
      {"the five bytes Windows-1252 leaves out", "\x81\x8D\x8F\x90\x9D", LegacyText::kWindows1252,
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"one bad byte makes the whole text Windows-1252", "\xC3\xA9 \xE9", LegacyText::kWindows1252,
       "\xC3\x83\xC2\xA9 \xC3\xA9"},
      {"bytes as they stand where the format is UTF-8", "Caf\xE9", LegacyText::kAsItStands, "Caf\xE9"},
      {"UTF-16LE", Utf16(u"Caf\u00e9 \u266b \U0001F3B5\r\n", false), LegacyText::kAsItStands,
       "Caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5\r\n"},
      {"UTF-16BE", Utf16(u"Caf\u00e9 \u266b \U0001F3B5\r\n", true), LegacyText::kWindows1252,
       "Caf\xC3\xA9 \xE2\x99\xAB \xF0\x9F\x8E\xB5\r\n"},
      {"UTF-16 with a lone surrogate and an odd byte", Utf16(u"a\xD800" "b\xDC00", false) + "c",
       LegacyText::kWindows1252, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"UTF-16 with a NUL", Utf16(std::u16string(u"a\0b", 3), false), LegacyText::kWindows1252, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAsUtf8(c.bytes, c.legacy), c.text) << c.what;
}

TEST(IsUtf8, WellFormedOnly) {
  struct Case {
    const char* bytes;
    bool utf8;
  };
  // The overlong rows spell a value that fits in fewer bytes: E0 9F BF would be U+07FF, which DF
  // BF already writes in two.
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC2\x80", true},                  // U+0080
      {"\xDF\xBF", true},                  // U+07FF
      {"\xEF\xBF\xBF", true},              // U+FFFF
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
      {"\xC0\x80", false},                 // an overlong NUL
      {"\xC1\xBF", false},                 // overlong
      {"\xE0\x9F\xBF", false},             // overlong
      {"\xF0\x8F\xBF\xBF", false},         // overlong
      {"\xED\xA0\x80", false},             // a surrogate
      {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xC3", false},                     // cut short
      {"\xE2\x99", false},
      {"\xC3\x28", false},                 // no continuation
      {"\x80", false},                     // a continuation alone
      {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << ::testing::PrintToString(std::string(c.bytes));
}

TEST(Utf8AsWindows1252, TheBytesBackWhereTheCodePageHasThem) {
  EXPECT_EQ(Utf8AsWindows1252("plain"), "plain");
  EXPECT_EQ(Utf8AsWindows1252("Caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC2\x81"), "Caf\xE9 \x80 \x9F \x81");
  EXPECT_EQ(Utf8AsWindows1252("\xE2\x99\xAB"), std::nullopt);  // no musical note in the code page
  EXPECT_EQ(Utf8AsWindows1252("\xC2\x80"), std::nullopt);      // U+0080: 0x80 is the euro sign there
  EXPECT_EQ(Utf8AsWindows1252("\xE9"), std::nullopt);          // no UTF-8
  // The five bytes the code page leaves out must survive as well: 0x81 goes to U+0081 and back.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(Utf8AsWindows1252(Windows1252AsUtf8(one)), one) << byte;
  }
}

TEST(Latin1AsUtf8, EachByteItsCodePoint) {
  // Latin-1 differs from Windows-1252 at 0x80: here it is U+0080, written C2 80, and not the euro
  // sign.
  EXPECT_EQ(Latin1AsUtf8("a\xE4\x80\xFF"), "a\xC3\xA4\xC2\x80\xC3\xBF");
  EXPECT_EQ(Latin1AsUtf8(std::string("\0", 1)), std::string("\0", 1));
}

}  // namespace
}  // namespace dubsort::testing
