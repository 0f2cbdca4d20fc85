// The colours as SGR and the text dump of a screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/screen_render.h"
#include "front_end_fixtures.h"

namespace dubsort {
namespace {

using testing::SampleScreen;

// ---------------------------------------------------------------------------
// Colours

TEST(ColourTest, ModeFromTermAndNoColor) {
  EXPECT_EQ(ColourModeFor(nullptr, nullptr), ColourMode::kSgr16);
  EXPECT_EQ(ColourModeFor("xterm-256color", nullptr), ColourMode::kSgr16);
  EXPECT_EQ(ColourModeFor("screen", ""), ColourMode::kSgr16);  // empty NO_COLOR does not count
  EXPECT_EQ(ColourModeFor("linux", nullptr), ColourMode::kBoldBright);
  EXPECT_EQ(ColourModeFor("linux", "1"), ColourMode::kNoColour);
  EXPECT_EQ(ColourModeFor("xterm", "yes"), ColourMode::kNoColour);
}

Cell C(int fg, int bg) { return Cell{'x', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)}; }

TEST(ColourTest, PcPaletteToSgr) {
  const ColourMode m = ColourMode::kSgr16;
  // The PC counts blue, green, cyan, red, magenta, brown, grey; ANSI counts
  // red, green, yellow, blue, magenta, cyan, white.
  EXPECT_EQ(CellSgr(C(0, 0), m), "\x1b[0;30;40m");
  EXPECT_EQ(CellSgr(C(1, 0), m), "\x1b[0;34;40m");
  EXPECT_EQ(CellSgr(C(2, 0), m), "\x1b[0;32;40m");
  EXPECT_EQ(CellSgr(C(3, 0), m), "\x1b[0;36;40m");
  EXPECT_EQ(CellSgr(C(4, 0), m), "\x1b[0;31;40m");
  EXPECT_EQ(CellSgr(C(5, 0), m), "\x1b[0;35;40m");
  EXPECT_EQ(CellSgr(C(6, 0), m), "\x1b[0;33;40m");
  EXPECT_EQ(CellSgr(C(7, 0), m), "\x1b[0;37;40m");
  EXPECT_EQ(CellSgr(C(8, 0), m), "\x1b[0;90;40m");
  EXPECT_EQ(CellSgr(C(9, 0), m), "\x1b[0;94;40m");
  EXPECT_EQ(CellSgr(C(14, 0), m), "\x1b[0;93;40m");
  EXPECT_EQ(CellSgr(C(15, 0), m), "\x1b[0;97;40m");
  EXPECT_EQ(CellSgr(C(7, 1), m), "\x1b[0;37;44m");
  EXPECT_EQ(CellSgr(C(7, 6), m), "\x1b[0;37;43m");
  EXPECT_EQ(CellSgr(C(15, 9), m), "\x1b[0;97;44m");  // backgrounds modulo 8
  EXPECT_EQ(CellSgr(C(0, 15), m), "\x1b[0;30;47m");
  EXPECT_EQ(CellSgr(C(23, 0), m), "\x1b[0;37;40m");  // blinking 7 shows steady
}

TEST(ColourTest, LinuxConsoleBrightensWithBold) {
  const ColourMode m = ColourMode::kBoldBright;
  EXPECT_EQ(CellSgr(C(7, 0), m), "\x1b[0;37;40m");
  EXPECT_EQ(CellSgr(C(15, 0), m), "\x1b[0;1;37;40m");
  EXPECT_EQ(CellSgr(C(8, 0), m), "\x1b[0;1;30;40m");
  EXPECT_EQ(CellSgr(C(9, 1), m), "\x1b[0;1;34;44m");
}

TEST(ColourTest, NoColourKeepsTheSelectionReadable) {
  const ColourMode m = ColourMode::kNoColour;
  EXPECT_EQ(CellSgr(C(7, 0), m), "\x1b[0m");
  EXPECT_EQ(CellSgr(C(15, 0), m), "\x1b[0m");
  EXPECT_EQ(CellSgr(C(2, 0), m), "\x1b[0m");
  EXPECT_EQ(CellSgr(C(8, 0), m), "\x1b[0;2m");
  EXPECT_EQ(CellSgr(C(15, 1), m), "\x1b[0;7m");
  EXPECT_EQ(CellSgr(C(15, 9), m), "\x1b[0;7m");
  EXPECT_EQ(CellSgr(C(7, 8), m), "\x1b[0m");  // 8 is black as a background
  EXPECT_EQ(CellSgr(C(8, 1), m), "\x1b[0;2;7m");
}

// ---------------------------------------------------------------------------
// The text dump of the final screen

TEST(DumpTest, PlainRowsTrimmed) {
  EXPECT_EQ(DumpScreen(SampleScreen(), false),
            "Dubsort - test\n"
            "ab\n"
            "\n"
            "box \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x86\x91\xe2\x86\x93 \xe2\x96\x91 \xc3\xa9\n"
            " Track  1\n");
}

TEST(DumpTest, AnsiRowsStartAndEndWithAReset) {
  EXPECT_EQ(DumpScreen(SampleScreen(), true),
            "\x1b[0m\x1b[0;97;40mDubsort\x1b[0;37;40m - test\x1b[0m\n"
            "\x1b[0m\x1b[0;37;40mab\x1b[0m\n"
            "\n"
            "\x1b[0m\x1b[0;37;40mbox \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x86\x91\xe2\x86\x93 \xe2\x96\x91 "
            "\xc3\xa9\x1b[0m\n"
            "\x1b[0m\x1b[0;97;44m Track  1\x1b[0m\n");
}

TEST(DumpTest, AnsiWithoutItsSequencesIsThePlainDump) {
  const std::string ansi = DumpScreen(SampleScreen(), true);
  std::string plain;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\x1b') {
      i = ansi.find('m', i);
      ASSERT_NE(i, std::string::npos);
      continue;
    }
    plain += ansi[i];
  }
  EXPECT_EQ(plain, DumpScreen(SampleScreen(), false));
}

// For a terminal that is not UTF-8: the same lines in ASCII stand-ins.
TEST(DumpTest, AsciiForATerminalThatIsNotUtf8) {
  Screen s;
  s.Write("\xc9\xcdTrack\xbb \x18\xb0\x82");
  EXPECT_EQ(DumpScreen(s, false, true), "+-Track+ ^#?\n");
  EXPECT_EQ(DumpScreen(s, true, true), "\x1b[0m\x1b[0;37;40m+-Track+ ^#?\x1b[0m\n");
}

TEST(DumpTest, EmptyScreenGivesNothing) {
  Screen s;
  EXPECT_EQ(DumpScreen(s, false), "");
  EXPECT_EQ(DumpScreen(s, true), "");
  s.Put(0);  // byte 0 shows as a blank
  EXPECT_EQ(DumpScreen(s, false), "");
}

TEST(DumpTest, FullRowsAndTheLastRow) {
  Screen s;
  s.MoveCursor(24, 1);
  s.Write(std::string(80, '='));
  const std::string dump = DumpScreen(s, false);
  EXPECT_EQ(dump, std::string(23, '\n') + std::string(80, '=') + "\n");
}

TEST(DumpTest, LastWrittenRow) {
  Screen s;
  EXPECT_EQ(LastWrittenRow(s), 0);
  s.MoveCursor(5, 70);
  s.Write("x");
  EXPECT_EQ(LastWrittenRow(s), 5);
  s.MoveCursor(9, 1);
  s.SetColours(7, 1);
  s.Write(" ");  // a blank on blue shows
  EXPECT_EQ(LastWrittenRow(s), 9);
}

// Characters of outside text as themselves: a wide one once, a combining
// mark with its character, the colours as for any cell.
Screen TitleScreen() {
  Screen s;
  s.Write("Track  1: ");
  s.SetColours(15, 1);
  s.PutCharacter("\xE6\x97\xA5", 2, '?');  // 日
  s.SetColours(7, 0);
  s.Write("e");
  s.JoinToPrevious("\xCC\x81");
  s.PutCharacter("\xCE\xB2", 1, 225);  // beta, whose stand-in is sharp s
  s.MoveCursor(2, 79);
  s.PutCharacter("\xE6\x9C\xAC", 2, '?');  // 本 in columns 79 and 80
  return s;
}

TEST(DumpTest, TextCellsAsTheirOwnCharacters) {
  const Screen s = TitleScreen();
  EXPECT_EQ(DumpScreen(s, false),
            "Track  1: \xE6\x97\xA5" "e\xCC\x81\xCE\xB2\n" + std::string(78, ' ') + "\xE6\x9C\xAC\n");
  EXPECT_EQ(DumpScreen(s, true),
            "\x1b[0m\x1b[0;37;40mTrack  1: \x1b[0;97;44m\xE6\x97\xA5\x1b[0;37;40m" "e\xCC\x81\xCE\xB2\x1b[0m\n"
            "\x1b[0m\x1b[0;37;40m" + std::string(78, ' ') + "\xE6\x9C\xAC\x1b[0m\n");
  // Without UTF-8, each cell is its stand-in, the right half of a wide
  // character a blank.
  EXPECT_EQ(DumpScreen(s, false, true), "Track  1: ? e?\n" + std::string(78, ' ') + "?\n");
  EXPECT_EQ(LastWrittenRow(s), 2);
}

}  // namespace
}  // namespace dubsort
