#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace dubsort {
namespace {

using testing::Backgrounds;
using testing::Foregrounds;
using testing::RowText;
using testing::ScreenText;

// Writes "row 1" .. "row N" on rows 1..N, each ended by a line end.
void FillRows(Screen& screen, int count) {
  for (int row = 1; row <= count; ++row) {
    screen.Write("row " + std::to_string(row));
    screen.LineEnd();
  }
}

bool RowIsUntouched(const Screen& screen, int row) {
  for (int column = 1; column <= Screen::kColumns; ++column) {
    if (!(screen.at(row, column) == Cell{})) return false;
  }
  return true;
}

TEST(ScreenTest, StartsBlankInLightGreyOnBlack) {
  const Screen screen;
  EXPECT_EQ(ScreenText(screen), "");
  EXPECT_EQ(Foregrounds(screen, 1), std::string(80, '7'));
  EXPECT_EQ(Backgrounds(screen, 24), std::string(80, '0'));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ScreenTest, TextOfExactlyEightyCharactersThenALineEndTakesOneRow) {
  Screen screen;
  screen.Write(std::string(80, 'x'));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 81);  // the wrap is pending
  screen.LineEnd();
  screen.Write("next");
  EXPECT_EQ(ScreenText(screen), std::string(80, 'x') + "\nnext");
}

TEST(ScreenTest, TheWrapHappensWhenTheNextCharacterComes) {
  Screen screen;
  screen.Write(std::string(80, 'x'));
  EXPECT_EQ(RowText(screen, 2), "");
  screen.Write("y");
  EXPECT_EQ(ScreenText(screen), std::string(80, 'x') + "\ny");
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 2);
}

TEST(ScreenTest, ATextThatDoesNotFitSplitsAtColumnEighty) {
  Screen screen;
  screen.MoveCursor(1, 75);
  screen.Write("0123456789");
  EXPECT_EQ(ScreenText(screen), std::string(74, ' ') + "012345\n6789");
}

TEST(ScreenTest, ALineEndOnRow24ScrollsRows1To24Only) {
  Screen screen;
  FillRows(screen, 23);
  screen.Write("row 24");
  screen.LineEnd();
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 1);
  std::string expected;
  for (int row = 2; row <= 24; ++row) expected += "row " + std::to_string(row) + (row < 24 ? "\n" : "");
  EXPECT_EQ(ScreenText(screen), expected);
  EXPECT_EQ(RowText(screen, 24), "");
  EXPECT_TRUE(RowIsUntouched(screen, 25));
}

TEST(ScreenTest, AWrapOnRow24Scrolls) {
  Screen screen;
  screen.MoveCursor(24, 80);
  screen.Write("xy");
  EXPECT_EQ(RowText(screen, 23), std::string(79, ' ') + "x");
  EXPECT_EQ(RowText(screen, 24), "y");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 2);
  EXPECT_TRUE(RowIsUntouched(screen, 25));
}

TEST(ScreenTest, Row25IsNeverWritten) {
  Screen screen;
  screen.SetColours(15, 1);
  screen.Clear();
  screen.Write(std::string(5000, '#'));
  for (int i = 0; i < 30; ++i) screen.LineEnd();
  screen.MoveCursor(99, 99);
  screen.Write("abc");
  EXPECT_TRUE(RowIsUntouched(screen, 25));
}

TEST(ScreenTest, ScrollingFillsTheNewRowInTheCurrentColours) {
  Screen screen;
  screen.MoveCursor(24, 1);
  screen.SetColours(2, 1);
  screen.LineEnd();
  EXPECT_EQ(Foregrounds(screen, 24), std::string(80, '2'));
  EXPECT_EQ(Backgrounds(screen, 24), std::string(80, '1'));
  EXPECT_EQ(Backgrounds(screen, 23), std::string(80, '0'));
}

TEST(ScreenTest, ClearFillsRows1To24InTheCurrentColours) {
  Screen screen;
  screen.Write("old text");
  screen.SetColours(15, 9);
  screen.Clear();
  EXPECT_EQ(ScreenText(screen), "");
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(Foregrounds(screen, row), std::string(80, 'F')) << row;
    EXPECT_EQ(Backgrounds(screen, row), std::string(80, '9')) << row;
  }
  EXPECT_TRUE(RowIsUntouched(screen, 25));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ScreenTest, ColoursAreStoredAsGiven) {
  Screen screen;
  screen.SetColours(15, 9);
  screen.Write("A");
  screen.SetColours(8, 0);
  screen.Write("B");
  screen.SetColours(31, 15);
  screen.Write("C");
  EXPECT_EQ(screen.at(1, 1), (Cell{'A', 15, 9}));
  EXPECT_EQ(screen.at(1, 2), (Cell{'B', 8, 0}));
  EXPECT_EQ(screen.at(1, 3), (Cell{'C', 31, 15}));
  EXPECT_EQ(screen.foreground(), 31);
  EXPECT_EQ(screen.background(), 15);
}

TEST(ScreenTest, EveryByteIsAGlyph) {
  Screen screen;
  screen.Write("\x18\x19\xb0\xc9\x0d\x0a");
  EXPECT_EQ(screen.at(1, 1).ch, 24);
  EXPECT_EQ(screen.at(1, 2).ch, 25);
  EXPECT_EQ(screen.at(1, 3).ch, 176);
  EXPECT_EQ(screen.at(1, 4).ch, 201);
  EXPECT_EQ(screen.at(1, 5).ch, 13);
  EXPECT_EQ(screen.at(1, 6).ch, 10);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 7);
}

TEST(ScreenTest, MoveCursorClampsAndKeepsThePendingWrap) {
  struct Case {
    int row, column, expected_row, expected_column;
  };
  const Case cases[] = {
      {5, 10, 5, 10}, {24, 80, 24, 80}, {0, 0, 1, 1}, {-3, 40, 1, 40}, {30, 5, 24, 5},
      {3, 81, 3, 81}, {3, 200, 3, 81},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.MoveCursor(c.row, c.column);
    EXPECT_EQ(screen.cursor_row(), c.expected_row) << c.row << "," << c.column;
    EXPECT_EQ(screen.cursor_column(), c.expected_column) << c.row << "," << c.column;
  }
}

TEST(ScreenTest, ACursorPutBackAtColumn81StillWrapsWithoutAnEmptyRow) {
  Screen screen;
  screen.Write(std::string(80, 'x'));
  const int row = screen.cursor_row();
  const int column = screen.cursor_column();
  screen.MoveCursor(10, 1);
  screen.MoveCursor(row, column);
  screen.LineEnd();
  screen.Write("y");
  EXPECT_EQ(ScreenText(screen), std::string(80, 'x') + "\ny");
}

}  // namespace
}  // namespace dubsort
