#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"

namespace dubsort {
namespace {

using testing::Backgrounds;
using testing::Foregrounds;
using testing::RowBytes;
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

// ---- Characters of outside text ----

// What each cell of a row's first `count` columns holds: "." a blank, a
// code page byte as itself, "t" a character of text, "L" and "R" the two
// halves of a wide one.
std::string Spans(const Screen& screen, int row, int count) {
  std::string spans;
  for (int column = 1; column <= count; ++column) {
    const Cell& cell = screen.at(row, column);
    switch (cell.span) {
      case Cell::Span::kOne:
        spans += cell.text_size > 0 ? 't' : cell.ch == ' ' ? '.' : static_cast<char>(cell.ch);
        break;
      case Cell::Span::kWideLeft: spans += 'L'; break;
      case Cell::Span::kWideRight: spans += 'R'; break;
    }
  }
  return spans;
}

const std::string kSun = "\xE6\x97\xA5";   // 日, two columns
const std::string kBook = "\xE6\x9C\xAC";  // 本, two columns
const std::string kAcute = "\xCC\x81";      // a combining acute accent

TEST(ScreenTextCells, ACharacterKeepsItsTextAndItsCodePageStandIn) {
  Screen screen;
  screen.SetColours(15, 1);
  screen.Write("A");
  screen.PutCharacter("\xC3\xA9", 1, 130);  // é
  screen.PutCharacter(kSun, 2, '?');
  screen.Write("B");
  EXPECT_EQ(Spans(screen, 1, 6), "AtLRB.");
  EXPECT_EQ(RowText(screen, 1), "A\xC3\xA9" + kSun + "B");
  EXPECT_EQ(RowBytes(screen, 1).substr(0, 5), "A\x82? B");
  EXPECT_EQ(screen.at(1, 2).Text(), "\xC3\xA9");
  EXPECT_EQ(screen.at(1, 3).Text(), kSun);
  EXPECT_EQ(screen.at(1, 4).Text(), "");
  EXPECT_EQ(Foregrounds(screen, 1).substr(0, 6), "FFFFF7");
  EXPECT_EQ(Backgrounds(screen, 1).substr(0, 6), "111110");
  EXPECT_EQ(screen.cursor_column(), 6);
}

// A wide character never stands half in one row and half in the next: one
// that does not fit goes whole to the next row (scrolling on row 24), and
// column 80 stays as it was.
TEST(ScreenTextCells, AWideCharacterThatDoesNotFitGoesWholeToTheNextRow) {
  Screen screen;
  screen.MoveCursor(1, 79);
  screen.PutCharacter(kSun, 2, '?');
  EXPECT_EQ(Spans(screen, 1, 80).substr(78), "LR");
  EXPECT_EQ(screen.cursor_column(), 81);
  screen.MoveCursor(2, 80);
  screen.Write("x");
  screen.MoveCursor(2, 80);
  screen.PutCharacter(kBook, 2, '?');
  EXPECT_EQ(RowText(screen, 2), std::string(79, ' ') + "x");
  EXPECT_EQ(RowText(screen, 3), kBook);
  EXPECT_EQ(screen.cursor_row(), 3);
  EXPECT_EQ(screen.cursor_column(), 3);

  screen.MoveCursor(24, 80);
  screen.PutCharacter(kSun, 2, '?');
  EXPECT_EQ(RowText(screen, 1), std::string(79, ' ') + "x");  // scrolled up a row
  EXPECT_EQ(RowText(screen, 2), kBook);
  EXPECT_EQ(RowText(screen, 24), kSun);
  EXPECT_EQ(Spans(screen, 24, 2), "LR");
  EXPECT_TRUE(RowIsUntouched(screen, 25));
}

// As a terminal does, a cell written over one half of a wide character
// blanks the other half, in the colours it had.
TEST(ScreenTextCells, WritingOverHalfOfAWideCharacterBlanksTheOtherHalf) {
  struct Case {
    const char* what;
    int column;
    bool wide;
    std::string text;   // row 1 afterwards
    std::string spans;  // of columns 1..10
  };
  const Case cases[] = {
      {"a byte over the left half", 5, false, "    x " + kBook, "....x.LR.."},
      {"a byte over the right half", 6, false, "     x" + kBook, ".....xLR.."},
      {"a wide character across two", 6, true, "     " + kSun, ".....LR..."},
      {"a wide character over one whole", 5, true, "    " + kSun + kBook, "....LRLR.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.SetColours(2, 0);
    screen.MoveCursor(1, 5);
    screen.PutCharacter(kSun, 2, '?');
    screen.PutCharacter(kBook, 2, '?');
    screen.SetColours(15, 1);
    screen.MoveCursor(1, c.column);
    if (c.wide) {
      screen.PutCharacter(kSun, 2, '?');
    } else {
      screen.Write("x");
    }
    EXPECT_EQ(RowText(screen, 1), c.text);
    EXPECT_EQ(Spans(screen, 1, 10), c.spans);
    // The blanked half keeps the colours it had.
    for (int column = 1; column <= 10; ++column) {
      const bool written = column == c.column || (c.wide && column == c.column + 1);
      const bool was_sun_or_book = column >= 5 && column <= 8;
      const char expected = written ? 'F' : was_sun_or_book ? '2' : '7';
      EXPECT_EQ(Foregrounds(screen, 1)[column - 1], expected) << column;
    }
  }
}

TEST(ScreenTextCells, ACharacterOfNoWidthJoinsTheOneBeforeTheCursor) {
  Screen screen;
  screen.Write("e");
  screen.JoinToPrevious(kAcute);
  screen.PutCharacter(kSun, 2, '?');
  screen.JoinToPrevious("\xEF\xB8\x8F");  // a variation selector joins the left half
  EXPECT_EQ(RowText(screen, 1), "e" + kAcute + kSun + "\xEF\xB8\x8F");
  EXPECT_EQ(Spans(screen, 1, 3), "tLR");
  EXPECT_EQ(screen.at(1, 1).ch, 'e');  // the stand-in stays the base
  EXPECT_EQ(screen.cursor_column(), 4);
  // At column 1 there is nothing to join.
  screen.LineEnd();
  screen.JoinToPrevious(kAcute);
  EXPECT_EQ(Spans(screen, 2, 1), ".");
  // With the wrap pending, the character before the cursor is in column 80.
  screen.MoveCursor(3, 80);
  screen.Write("a");
  screen.JoinToPrevious(kAcute);
  EXPECT_EQ(RowText(screen, 3), std::string(79, ' ') + "a" + kAcute);
  EXPECT_EQ(screen.cursor_column(), 81);
}

TEST(ScreenTextCells, MarksBeyondTheCellsRoomAreLeftOut) {
  Screen screen;
  screen.Write("a");
  for (int i = 0; i < 20; ++i) screen.JoinToPrevious(kAcute);
  std::string kept = "a";
  while (kept.size() + kAcute.size() <= Cell::kMostTextBytes) kept += kAcute;
  EXPECT_EQ(screen.at(1, 1).Text(), kept);
  EXPECT_EQ(kept.size(), 15u);
  // A wider mark than the room left is left out, a narrower one still fits.
  Screen other;
  other.PutCharacter(kSun, 2, '?');
  for (int i = 0; i < 4; ++i) other.JoinToPrevious("\xF3\xA0\x84\x80");  // U+E0100, four bytes
  EXPECT_EQ(other.at(1, 1).text_size, 3u + 4u + 4u + 4u);
}

TEST(ScreenTextCells, ScrollingAndClearingTakeTheTextWithTheRow) {
  Screen screen;
  screen.MoveCursor(24, 1);
  screen.PutCharacter(kSun, 2, '?');
  screen.LineEnd();
  EXPECT_EQ(RowText(screen, 23), kSun);
  EXPECT_EQ(Spans(screen, 23, 2), "LR");
  EXPECT_EQ(Spans(screen, 24, 2), "..");
  screen.Clear();
  EXPECT_EQ(ScreenText(screen), "");
  EXPECT_EQ(Spans(screen, 23, 2), "..");
}

}  // namespace
}  // namespace dubsort
