// The terminal's frames, replayed through a terminal that fails on any
// sequence the painter may not send.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/glyphs.h"
#include "console/screen_render.h"
#include "console/terminal_painter.h"
#include "front_end_fixtures.h"

namespace dubsort {
namespace {

using testing::ReplayTerminal;
using testing::SampleScreen;

TEST(TerminalPainterTest, FirstFrameErasesAndWritesEveryCellWithItsColours) {
  Screen screen = SampleScreen();
  screen.SetColours(7, 1);
  screen.MoveCursor(20, 1);
  screen.Write(std::string(80, ' '));  // a blue bar: painted, not erased
  TerminalPainter painter(ColourMode::kSgr16);
  ReplayTerminal terminal;
  terminal.Feed(painter.Frame(screen));
  EXPECT_EQ(terminal.erases(), 1);
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  EXPECT_TRUE(terminal.autowrap());
  EXPECT_TRUE(terminal.cursor_visible());
  // Past column 80 the cursor shows on column 80.
  EXPECT_EQ(screen.cursor_column(), 81);
  EXPECT_EQ(terminal.row(), 20);
  EXPECT_EQ(terminal.column(), 80);
  EXPECT_FALSE(painter.Behind(screen));
  EXPECT_EQ(painter.last_row(), 20);
}

TEST(TerminalPainterTest, LaterFramesSendOnlyTheChangedCells) {
  Screen screen = SampleScreen();
  TerminalPainter painter(ColourMode::kSgr16);
  painter.Frame(screen);
  screen.MoveCursor(10, 5);
  screen.Write("XY");
  ASSERT_TRUE(painter.Behind(screen));
  EXPECT_EQ(painter.Frame(screen), "\x1b[?25l\x1b[?7l\x1b[10;5H\x1b[0;37;40mXY\x1b[0m\x1b[?7h\x1b[10;7H\x1b[?25h");
  // Nothing changed but the cursor: no cell is sent.
  screen.MoveCursor(1, 1);
  EXPECT_EQ(painter.Frame(screen), "\x1b[?25l\x1b[?7l\x1b[0m\x1b[?7h\x1b[1;1H\x1b[?25h");
  EXPECT_FALSE(painter.Behind(screen));
}

TEST(TerminalPainterTest, InvalidateGivesAFullRedraw) {
  const Screen screen = SampleScreen();
  TerminalPainter painter(ColourMode::kNoColour);
  ReplayTerminal terminal;
  terminal.Feed(painter.Frame(screen));
  painter.Invalidate();
  EXPECT_TRUE(painter.Behind(screen));
  terminal.Feed(painter.Frame(screen));
  EXPECT_EQ(terminal.erases(), 2);
  terminal.ExpectShows(screen, ColourMode::kNoColour);
}

// Numbers 0..n-1 drawn from a seed, the same on every run.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : seed_(seed) {}
  int operator()(int n) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<int>((seed_ >> 8) % static_cast<std::uint32_t>(n));
  }

 private:
  std::uint32_t seed_;
};

// Many frames of random changes, as a computing program would make them, with
// some frames skipped (coalesced): the terminal always ends up showing the
// screen of the last frame.
TEST(TerminalPainterTest, ReplayedFramesAlwaysShowTheScreen) {
  Screen screen;
  TerminalPainter painter(ColourMode::kBoldBright);
  ReplayTerminal terminal;
  Draws next(7);
  for (int frame = 0; frame < 300; ++frame) {
    for (int change = next(20); change >= 0; --change) {
      screen.MoveCursor(1 + next(24), 1 + next(80));
      screen.SetColours(next(16), next(16));
      if (next(10) == 0) {
        screen.LineEnd();  // scrolls on row 24
      } else {
        screen.Put(static_cast<std::uint8_t>(next(256)));
      }
    }
    if (next(3) == 0) continue;
    terminal.Feed(painter.Frame(screen));
    ASSERT_NO_FATAL_FAILURE(terminal.ExpectShows(screen, ColourMode::kBoldBright)) << "frame " << frame;
  }
  EXPECT_EQ(terminal.erases(), 1);
}

// Shrunk below 80x24 while running, the terminal is shown one centred line
// saying the size needed, again whenever the size changes while too small,
// by rows only or by columns only, and nothing else while it stays the same;
// grown again, it gets the whole screen anew. A size whose rows or columns
// alone are enough is still too small.
TEST(TerminalPainterTest, ATerminalTooSmallShowsTheSizeNeededUntilLargeEnough) {
  struct Step {
    int rows, columns;
    int notice_row, notice_column;  // 0: the screen is shown
  };
  const Step steps[] = {
      {24, 80, 0, 0},
      {20, 80, 10, 18},   // rows only, too few
      {18, 80, 9, 18},    // rows only, still too few
      {18, 70, 9, 13},    // columns only, too few as well
      {18, 50, 9, 3},     // columns only
      {10, 40, 5, 1},     // both, the line cut at the edge
      {18, 70, 9, 13},
      {30, 70, 15, 13},   // rows only, enough of them now
      {30, 80, 0, 0},     // columns only, enough
      {25, 79, 13, 18},   // columns only, one too few
      {20, 100, 10, 28},  // columns enough, rows too few
      {24, 100, 0, 0},    // rows only, enough
  };
  const std::string notice(TerminalPainter::kNotice);
  Screen screen;
  screen.MoveCursor(22, 1);
  screen.Write(std::string(80, '#'));
  TerminalPainter painter(ColourMode::kSgr16);
  ReplayTerminal terminal;
  int erases = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.columns) + "x" + std::to_string(step.rows));
    painter.SetSize(step.rows, step.columns);
    ASSERT_TRUE(painter.Behind(screen));
    terminal.Feed(painter.Frame(screen));
    EXPECT_EQ(terminal.erases(), ++erases) << "every change of size while too small, and the first frame after, "
                                              "start from an empty terminal";
    if (step.notice_row == 0) {
      terminal.ExpectShows(screen, ColourMode::kSgr16);
      EXPECT_EQ(painter.last_row(), 22);
      continue;
    }
    for (int r = 1; r <= Screen::kTextRows; ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        const int at = c - step.notice_column;
        const bool in_notice = r == step.notice_row && at >= 0 && at < std::min(static_cast<int>(notice.size()), step.columns);
        ASSERT_EQ(terminal.at(r, c).glyph, in_notice ? notice.substr(static_cast<std::size_t>(at), 1) : " ")
            << r << "," << c;
      }
    }
    EXPECT_EQ(painter.last_row(), step.notice_row);
    // Nothing more while the size stays, whatever the program draws.
    screen.MoveCursor(5, erases);
    screen.Write("x");
    painter.SetSize(step.rows, step.columns);
    EXPECT_FALSE(painter.Behind(screen));
  }
}

// In a terminal that is not UTF-8 every byte is ASCII: the box through the
// line-drawing set, switched on and off around its runs.
TEST(TerminalPainterTest, LineDrawingSetForTheBoxAndNoByteAbove127) {
  Screen screen;
  screen.MoveCursor(3, 9);
  screen.Write("\xc9\xcdTrack #\xcd\xbb");
  screen.MoveCursor(4, 9);
  screen.Write("\xba\x18\xb0\x82\xba");
  TerminalPainter painter(ColourMode::kSgr16, GlyphSet::LineDrawing("\x0e", "\x0f", "jjkkllmmnnqqttuuvvwwxx"));
  const std::string frame = painter.Frame(screen);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 128u) << ::testing::PrintToString(frame);
  EXPECT_NE(frame.find("\x0elq\x0fTrack #\x0eqk\x0f"), std::string::npos) << ::testing::PrintToString(frame);
  EXPECT_NE(frame.find("\x0ex\x0f^#?\x0ex\x0f"), std::string::npos) << ::testing::PrintToString(frame);
  // The set is off again at the end of every frame.
  screen.MoveCursor(4, 9);
  screen.Write("\xc8");
  const std::string next = painter.Frame(screen);
  EXPECT_NE(next.find("\x0em\x0f"), std::string::npos) << ::testing::PrintToString(next);
}

const std::string kSun = "\xE6\x97\xA5";  // 日
const std::string kAcute = "\xCC\x81";

// A wide character goes out once, from its left half, and the terminal's
// cursor moves on two columns; a combining mark goes with its character.
TEST(TerminalPainterTest, AWideCharacterIsSentOnceWithItsMarks) {
  Screen screen;
  TerminalPainter painter(ColourMode::kSgr16);
  ReplayTerminal terminal;
  terminal.Feed(painter.Frame(screen));
  screen.MoveCursor(23, 1);
  screen.Write("T: ");
  screen.PutCharacter(kSun, 2, '?');
  screen.Write("e");
  screen.JoinToPrevious(kAcute);
  const std::string frame = painter.Frame(screen);
  EXPECT_EQ(frame, "\x1b[?25l\x1b[?7l\x1b[23;1H\x1b[0;37;40mT:" "\x1b[23;4H" + kSun + "e" + kAcute +
                       "\x1b[0m\x1b[?7h\x1b[23;7H\x1b[?25h");
  terminal.Feed(frame);
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  // The right half alone changing (a blank over the left half) sends both.
  screen.MoveCursor(23, 5);
  screen.Write("x");
  const std::string next = painter.Frame(screen);
  EXPECT_EQ(next, "\x1b[?25l\x1b[?7l\x1b[23;4H\x1b[0;37;40m x\x1b[0m\x1b[?7h\x1b[23;6H\x1b[?25h");
  terminal.Feed(next);
  terminal.ExpectShows(screen, ColourMode::kSgr16);
}

// Random frames of code page bytes, wide and narrow characters and marks,
// written over each other: the terminal, which blanks the other half of a
// wide character written over as xterm does, always shows the screen.
TEST(TerminalPainterTest, ReplayedFramesOfTextAlwaysShowTheScreen) {
  const std::string wide[] = {kSun, "\xE6\x9C\xAC", "\xF0\x9F\x8E\xB5", "\xEF\xBC\xA1"};
  const std::string narrow[] = {"\xC3\xA9", "\xCE\xB2", "\xD0\xAF", "\xE2\x80\x93"};
  const std::string marks[] = {kAcute, "\xEF\xB8\x8F", "\xE2\x80\x8D"};
  Screen screen;
  TerminalPainter painter(ColourMode::kSgr16);
  ReplayTerminal terminal;
  Draws next(11);
  for (int frame = 0; frame < 300; ++frame) {
    screen.MoveCursor(1 + next(24), 1 + next(80));
    for (int change = next(30); change >= 0; --change) {
      if (next(8) == 0) screen.MoveCursor(1 + next(24), 1 + next(80));
      screen.SetColours(next(16), next(8));
      switch (next(5)) {
        case 0: screen.Put(static_cast<std::uint8_t>(32 + next(95))); break;
        case 1: screen.PutCharacter(narrow[next(4)], 1, '?'); break;
        case 2: screen.JoinToPrevious(marks[next(3)]); break;
        default: screen.PutCharacter(wide[next(4)], 2, '?'); break;
      }
    }
    if (next(3) == 0) continue;
    terminal.Feed(painter.Frame(screen));
    ASSERT_NO_FATAL_FAILURE(terminal.ExpectShows(screen, ColourMode::kSgr16)) << "frame " << frame;
  }
}

// Where the terminal is not UTF-8 a cell of text shows its code page
// stand-in, and the right half of a wide character a blank of its own.
TEST(TerminalPainterTest, TextCellsWithoutUtf8AreTheirStandIns) {
  Screen screen;
  screen.PutCharacter(kSun, 2, '?');
  screen.PutCharacter("\xC3\xA9", 1, 130);
  screen.Write("!");
  TerminalPainter painter(ColourMode::kSgr16, GlyphSet::Ascii());
  const std::string frame = painter.Frame(screen);
  EXPECT_NE(frame.find("\x1b[1;1H\x1b[0;37;40m? ?!"), std::string::npos) << ::testing::PrintToString(frame);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 128u) << ::testing::PrintToString(frame);
}

TEST(TerminalPainterTest, Farewell) {
  auto farewell = [](int last_row) {
    char buffer[48];
    return std::string(buffer, FormatFarewell(last_row, buffer, sizeof buffer));
  };
  EXPECT_EQ(farewell(0), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[H");
  EXPECT_EQ(farewell(7), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[7;1H\r\n");
  EXPECT_EQ(farewell(24), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[24;1H\r\n");
  char small[10];
  EXPECT_EQ(FormatFarewell(24, small, sizeof small), sizeof small);
}

}  // namespace
}  // namespace dubsort
