/*
 * Pins down three text helpers for sheets: splitting a text into numbered lines, writing a frame
 * count as minutes, seconds and frames, and shortening long text. The line tests go through Lines,
 * which turns what SheetLines yields into pairs, so that one comparison covers both number and
 * text.
 */
#include "formats/sheet_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dubsort::testing {
namespace {

std::vector<std::pair<int, std::string>> Lines(std::string_view text) {
  std::vector<std::pair<int, std::string>> lines;
  for (const SheetLine& line : SheetLines(text)) lines.emplace_back(line.number, std::string(line.text));
  return lines;
}

TEST(SheetLines, EachLineWithItsNumberAsAnEditorCountsThem) {
  using Numbered = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(Lines("a\nb\n"), (Numbered{{1, "a"}, {2, "b"}}));
  EXPECT_EQ(Lines("a\r\nb\r\n"), (Numbered{{1, "a"}, {2, "b"}}));
  EXPECT_EQ(Lines("a\rb\r"), (Numbered{{1, "a"}, {2, "b"}}));
  EXPECT_EQ(Lines("a\r\r\nb"), (Numbered{{1, "a"}, {3, "b"}}));  // a lone CR, then CR LF
  EXPECT_EQ(Lines("\n\n  \t\n a \n"), (Numbered{{4, "a"}}));
  EXPECT_EQ(Lines("\fa\v"), (Numbered{{1, "a"}}));
  EXPECT_EQ(Lines(""), Numbered{});
}

TEST(MsfText, FramesAsASheetWritesATime) {
  EXPECT_EQ(MsfText(0), "00:00:00");
  EXPECT_EQ(MsfText(74), "00:00:74");
  EXPECT_EQ(MsfText(75 * 61 + 3), "01:01:03");
  EXPECT_EQ(MsfText((74 * 60 + 2) * 75 + 31), "74:02:31");
  EXPECT_EQ(MsfText(std::int64_t{100} * 60 * 75), "100:00:00");
  // The sign goes in front of the whole time: 400 frames are 5 * 75 + 25, so 5 seconds and 25
  // frames.
  EXPECT_EQ(MsfText(-400), "-00:05:25");
}

TEST(Excerpt, AtMost200BytesCutAfterAWholeCharacter) {
  EXPECT_EQ(Excerpt("short"), "short");
  EXPECT_EQ(Excerpt(std::string(200, 'x')), std::string(200, 'x'));
  EXPECT_EQ(Excerpt(std::string(201, 'x')), std::string(200, 'x') + "...");
  // A two-byte character across the cut is left out whole.
  EXPECT_EQ(Excerpt(std::string(199, 'x') + "\xC3\xA9" + "yz"), std::string(199, 'x') + "...");
  EXPECT_EQ(Excerpt(std::string(198, 'x') + "\xC3\xA9" + "yz"), std::string(198, 'x') + "\xC3\xA9...");
}

}  // namespace
}  // namespace dubsort::testing
