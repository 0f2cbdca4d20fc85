#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/screen_text.h"

namespace dubsort {
namespace {

using testing::Cp437TextToUtf8;

// The glyphs of the screens, as a set sends them: "<" and ">" around what
// goes with the line-drawing set on.
std::string Sent(const GlyphSet& set, std::string_view cp437) {
  std::string sent;
  for (char c : cp437) {
    const GlyphSet::Glyph glyph = set.Of(static_cast<std::uint8_t>(c));
    sent += glyph.line_drawing ? "<" + std::string(glyph.bytes) + ">" : std::string(glyph.bytes);
  }
  return sent;
}

// The selection box's corners and lines, its arrows, the progress bar, a
// typed letter beyond ASCII, and plain text.
const std::string kGlyphs = "\xc9\xcd\xbb\xba\xc8\xbc\x18\x19\xb0\x82 Tr#";

TEST(GlyphSetTest, Utf8IsTheCodePage) {
  EXPECT_EQ(Sent(GlyphSet::Utf8(), kGlyphs), Cp437TextToUtf8(kGlyphs));
}

TEST(GlyphSetTest, AsciiStandIns) {
  EXPECT_EQ(Sent(GlyphSet::Ascii(), kGlyphs), "+-+|++^v#? Tr#");
  // The single-line box glyphs and the tees and crosses too.
  EXPECT_EQ(Sent(GlyphSet::Ascii(), "\xda\xc4\xbf\xb3\xc0\xd9\xc3\xb4\xc5\xce"), "+-+|++++++");
}

TEST(GlyphSetTest, LineDrawingWhereTheTerminalHasIt) {
  const GlyphSet vt100 = GlyphSet::LineDrawing("\x1b(0", "\x1b(B", "jjkkllmmnnqqttuuvvwwxx");
  EXPECT_EQ(vt100.enter(), "\x1b(0");
  EXPECT_EQ(vt100.exit(), "\x1b(B");
  EXPECT_EQ(Sent(vt100, kGlyphs), "<l><q><k><x><m><j>^v#? Tr#");
  // Only some of the lines: the rest as stand-ins.
  EXPECT_EQ(Sent(GlyphSet::LineDrawing("\x0e", "\x0f", "qqxx"), kGlyphs), "+<q>+<x>++^v#? Tr#");
  // Its own characters in another place of the set.
  EXPECT_EQ(Sent(GlyphSet::LineDrawing("\x0e", "\x0f", "q-x!"), "\xcd\xba"), "<-><!>");
}

TEST(GlyphSetTest, NoLineDrawingThatWouldSendBytesAbove127) {
  const GlyphSet cases[] = {
      GlyphSet::LineDrawing("\x0e", "\x0f", "q\xc4x\xb3"),   // the old Linux console's code page bytes
      GlyphSet::LineDrawing("\x9b" "0", "\x0f", "qqxx"),     // an 8-bit control
      GlyphSet::LineDrawing("", "", "qqxx"),                 // no way to switch it on
      GlyphSet::LineDrawing("\x0e", "\x0f", ""),             // nothing in it
  };
  for (const GlyphSet& set : cases) {
    EXPECT_EQ(Sent(set, kGlyphs), "+-+|++^v#? Tr#");
    EXPECT_EQ(set.enter(), "");
  }
}

TEST(GlyphSetTest, NoGlyphIsABytePast127UnlessUtf8) {
  for (const GlyphSet& set : {GlyphSet::Ascii(), GlyphSet::LineDrawing("\x0e", "\x0f", "jjkkllmmnnqqttuuvvwwxx")}) {
    for (int ch = 0; ch < 256; ++ch) {
      const GlyphSet::Glyph glyph = set.Of(static_cast<std::uint8_t>(ch));
      ASSERT_EQ(glyph.bytes.size(), 1u) << ch;
      ASSERT_GE(static_cast<unsigned char>(glyph.bytes[0]), 32u) << ch;
      ASSERT_LT(static_cast<unsigned char>(glyph.bytes[0]), 127u) << ch;
    }
  }
}

// The locale is read from the environment as setlocale would, without
// changing the program's own.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(LocaleTest, Utf8OnlyWhenTheLocaleSaysSo) {
  EXPECT_FALSE(LocaleIsUtf8()) << "no locale at all is C";
  setenv("LANG", "C.UTF-8", 1);
  EXPECT_TRUE(LocaleIsUtf8());
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(LocaleIsUtf8());
  setenv("LC_ALL", "POSIX", 1);
  EXPECT_FALSE(LocaleIsUtf8());
  unsetenv("LC_ALL");
  setenv("LC_CTYPE", "C", 1);
  EXPECT_FALSE(LocaleIsUtf8());
}

}  // namespace
}  // namespace dubsort
