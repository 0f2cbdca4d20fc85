#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/colours.h"
#include "console/ending.h"
#include "support/screen_text.h"
#include "support/script_front_end.h"

namespace dubsort {
namespace {

using testing::RowText;
using testing::ScreenText;
using testing::ScriptFrontEnd;

// Keys as the script front end reads them (decoded like piped input).
constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kHome[] = "\x1b[H";
constexpr char kEnd[] = "\x1b[F";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kBackspace[] = "\x7f";

// A console with `keys` typed ahead.
struct Typed {
  explicit Typed(std::string_view keys = {}) : front_end(keys), console(front_end) {}

  // InputLine as the program calls it; the end status if it ended the program.
  LineReply Input(std::string_view prompt, bool question_mark, Reply kind) {
    try {
      return console.InputLine(prompt, question_mark, kind);
    } catch (const ProgramEnd& end) {
      status = end.status;
      return {};
    }
  }

  std::string Screen() const { return ScreenText(console.screen()); }
  std::string Cursor() const {
    return std::to_string(console.screen().cursor_row()) + "," + std::to_string(console.screen().cursor_column());
  }

  ScriptFrontEnd front_end;
  Console console;
  int status = -1;
};

// ---- Writing text ----------------------------------------------------------

TEST(PrintTextTest, WithAndWithoutALineEnd) {
  Typed t;
  t.console.PrintText("one", false);
  t.console.PrintText(" two");
  t.console.PrintText("");
  t.console.PrintText("  three  ", false);
  EXPECT_EQ(t.Screen(), "one two\n\n  three");
  EXPECT_EQ(t.Cursor(), "3,10");
}

TEST(PrintTextTest, EightyCharactersWithALineEndLeaveNoEmptyRow) {
  Typed t;
  t.console.PrintText(std::string(80, '='));
  t.console.PrintText("below");
  EXPECT_EQ(t.Screen(), std::string(80, '=') + "\nbelow");
}

TEST(PrintTextTest, ATextThatDoesNotFitSplitsAtColumn80) {
  Typed t;
  t.console.MoveCursor(2, 71);
  t.console.PrintText("words are not kept together");
  // The blank in column 80 is trimmed away by ScreenText.
  EXPECT_EQ(t.Screen(), "\n" + std::string(70, ' ') + "words are\nnot kept together");
  EXPECT_EQ(t.Cursor(), "4,1");
}

TEST(PrintTextTest, ALineEndOnRow24Scrolls) {
  Typed t;
  t.console.PrintText("top");
  t.console.MoveCursor(24, 1);
  t.console.PrintText("bottom");
  EXPECT_EQ(RowText(t.console.screen(), 1), "");
  EXPECT_EQ(RowText(t.console.screen(), 23), "bottom");
  EXPECT_EQ(RowText(t.console.screen(), 24), "");
  EXPECT_EQ(RowText(t.console.screen(), 25), "");
  EXPECT_EQ(t.Cursor(), "24,1");
}

TEST(ConsoleTest, ClearScreenInTheCurrentColours) {
  Typed t;
  t.console.PrintText("gone");
  t.console.SetColours(colour::kLightGrey, colour::kBlue);
  t.console.ClearScreen();
  EXPECT_EQ(t.Screen(), "");
  EXPECT_EQ(testing::Backgrounds(t.console.screen(), 12), std::string(80, '1'));
  EXPECT_EQ(t.Cursor(), "1,1");
}

// ---- Writing text from outside ---------------------------------------------

struct OutsideTextCase {
  std::string text;
  int columns;
  std::string unicode;  // the field between "[" and "]" where Unicode is shown
  std::string cp437;    // where only the code page is
};

TEST(PrintUtf8Test, CutByDisplayWidthAndPaddedToTheField) {
  const std::string sun = "\xE6\x97\xA5", book = "\xE6\x9C\xAC", word = "\xE8\xAA\x9E";  // 日 本 語
  const std::string acute = "\xCC\x81";
  const OutsideTextCase cases[] = {
      {"Abc", 10, "Abc       ", "Abc       "},
      {"Bj\xC3\xB6rk", 10, "Bj\xC3\xB6rk     ", "Bj\xC3\xB6rk     "},
      {"", 4, "    ", "    "},
      {"abc", 0, "", ""},
      // wide characters take two columns, and one that would be cut in half
      // is left out
      {sun + book + word, 10, sun + book + word + "    ", "???       "},
      {sun + book + word, 5, sun + book + " ", "???  "},
      {sun, 2, sun, "? "},
      {sun, 1, " ", "?"},
      {"a" + sun, 2, "a ", "a?"},
      // a combining mark takes none: on the character before it, also after
      // the field is full; with none before it, it is left out
      {"e" + acute + "x", 3, "e" + acute + "x ", "e?x"},
      {"ab" + acute + "c", 2, "ab" + acute, "ab"},
      {acute + "a", 3, "a  ", "?a "},
      {"\xE2\x9D\xA4\xEF\xB8\x8F", 2, "\xE2\x9D\xA4\xEF\xB8\x8F ", "??"},      // ❤ and a variation selector
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 3, "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 ", "???"},  // 각 in jamo
      {"x\xE2\x80\x8By", 3, "x\xE2\x80\x8By ", "x?y"},                         // a zero-width space
      // letters that only look like a glyph of the code page are themselves
      {"\xCE\xB2\xCE\xBC", 3, "\xCE\xB2\xCE\xBC ", "\xC3\x9F\xC2\xB5 "},         // beta, mu
      {"\xE2\x84\xA6\xC2\xB5", 3, "\xE2\x84\xA6\xC2\xB5 ", "\xCE\xA9\xC2\xB5 "},     // the ohm sign, the micro sign
      // the replacement character is a character the code page lacks
      {"\xEF\xBF\xBD" "a", 3, "\xEF\xBF\xBD" "a ", "?a "},
      // control characters and malformed bytes: "?" either way
      {"a\tb\x1B[2Jc", 10, "a?b?[2Jc  ", "a?b?[2Jc  "},
      {"\xC2\x9B" "1m", 4, "?1m ", "?1m "},
      {"\xE2\x80\xAE" "cba\xE2\x81\xA6", 6, "?cba? ", "?cba? "},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C\xE2\x80\xA8\xE2\x80\xA9", 5, "?????", "?????"},
      {"\xE2\x80\x8E" + acute, 2, "?" + acute + " ", "??"},
      {"a\xFF\xC3" "b", 5, "a??b ", "a??b "},
  };
  for (const bool unicode : {true, false}) {
    for (const OutsideTextCase& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.text) + (unicode ? " in Unicode" : " in code page 437"));
      Typed t;
      t.front_end.unicode = unicode;
      t.console.PrintText("[", false);
      t.console.SetColours(colour::kWhite, colour::kBlue);
      t.console.PrintUtf8(c.text, c.columns);
      t.console.SetColours(colour::kLightGrey, colour::kBlack);
      t.console.PrintText("]", false);
      EXPECT_EQ(RowText(t.console.screen(), 1), "[" + (unicode ? c.unicode : c.cp437) + "]");
      EXPECT_EQ(t.Cursor(), "1," + std::to_string(c.columns + 3));
      EXPECT_EQ(testing::Foregrounds(t.console.screen(), 1).substr(0, static_cast<std::size_t>(c.columns + 3)),
                "7" + std::string(static_cast<std::size_t>(c.columns), 'F') + "77");
      if (!unicode) {
        // Nothing but code page bytes, as the screen has always held.
        for (int column = 1; column <= Screen::kColumns; ++column) {
          EXPECT_EQ(t.console.screen().at(1, column).text_size, 0) << column;
        }
      }
    }
  }
}

// ---- Printing numbers ------------------------------------------------------

TEST(PrintNumberTest, ItemsOneAfterAnotherStandTwoSpacesApart) {
  Typed t;
  t.console.PrintNumber(1, false);
  t.console.PrintNumber(12, false);
  t.console.PrintNumber(-3, false);
  t.console.PrintNumber(22.5f);
  t.console.PrintText("x");
  EXPECT_EQ(t.Screen(), " 1  12 -3  22.5\nx");
}

TEST(PrintNumberTest, SixteenBitIntegers) {
  Typed t;
  t.console.PrintNumber(static_cast<std::int16_t>(-32768), false);
  t.console.PrintNumber(static_cast<std::int16_t>(7));
  EXPECT_EQ(t.Screen(), "-32768  7");
}

// The item " 12 " is 4 characters long; a "|" follows it.
TEST(PrintNumberTest, AnItemThatDoesNotFitTheRestOfTheRowStartsTheNextRow) {
  struct Case {
    int column;
    std::string screen;
  };
  const Case cases[] = {
      {1, " 12 |"},
      {76, std::string(75, ' ') + " 12 |"},
      {77, std::string(76, ' ') + " 12\n|"},  // fits exactly; the "|" wraps
      {78, "\n 12 |"},                        // 3 columns left
      {80, "\n 12 |"},
  };
  for (const Case& c : cases) {
    Typed t;
    t.console.MoveCursor(1, c.column);
    t.console.PrintNumber(12, false);
    t.console.PrintText("|", false);
    EXPECT_EQ(t.Screen(), c.screen) << "column " << c.column;
  }
}

TEST(PrintNumberTest, APendingWrapLeavesNoColumnsAndNoEmptyRow) {
  Typed t;
  t.console.PrintText(std::string(80, '-'), false);
  t.console.PrintNumber(5);
  t.console.PrintText("next");
  EXPECT_EQ(t.Screen(), std::string(80, '-') + "\n 5\nnext");
}

TEST(PrintNumberTest, AnItemAtColumnOneIsWrittenEvenIfLong) {
  Typed t;
  t.console.MoveCursor(3, 1);
  t.console.PrintNumber(-12345665);
  EXPECT_EQ(t.Screen(), "\n\n-1.234567E+07");
  EXPECT_EQ(t.Cursor(), "4,1");
}

TEST(PrintFormattedTest, WritesTheFieldsThenEndsTheLine) {
  Typed t;
  t.console.PrintText("Total running time   ", false);
  t.console.PrintFormatted("##:0#", {5, 7});
  t.console.PrintFormatted("##:##", {14, 34});
  t.console.PrintFormatted("##:0#", {100, 7});
  EXPECT_EQ(t.Screen(), "Total running time    5:07\n14:34\n%100:07");
  EXPECT_EQ(t.Cursor(), "4,1");
}

// ---- Keys ------------------------------------------------------------------

TEST(PollKeyTest, ReturnsAtOnceAndNeverEchoes) {
  Typed t("a\x1b[A\r");
  t.console.MoveCursor(5, 9);
  EXPECT_EQ(t.console.PollKey(), "a");
  EXPECT_EQ(t.console.PollKey(), std::string("\0H", 2));
  EXPECT_EQ(t.console.PollKey(), "\r");
  EXPECT_EQ(t.console.PollKey(), "");
  EXPECT_EQ(t.console.PollKey(), "");
  EXPECT_EQ(t.Screen(), "");
  EXPECT_EQ(t.Cursor(), "5,9");
}

TEST(WaitKeyTest, InputPastEndOfFileEndsWithStatusOne) {
  struct Case {
    std::string before;  // printed with no line end before the wait
    std::string screen;
    std::string cursor;
  };
  const Case cases[] = {
      {"", "Input past end of file", "2,1"},
      {"Hit any key", "Hit any key\nInput past end of file", "3,1"},
      {std::string(80, '*'), std::string(80, '*') + "\nInput past end of file", "3,1"},
  };
  for (const Case& c : cases) {
    Typed t;
    t.console.PrintText(c.before, false);
    int status = -1;
    try {
      t.console.WaitKey();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, 1) << c.before;
    EXPECT_EQ(t.Screen(), c.screen) << c.before;
    EXPECT_EQ(t.Cursor(), c.cursor) << c.before;
  }
}

TEST(WaitKeyTest, ReturnsTheNextKey) {
  Typed t("\x1b[Bq");
  EXPECT_EQ(t.console.WaitKey(), std::string("\0P", 2));
  EXPECT_EQ(t.console.WaitKey(), "q");
}

// ---- Line input: replies ---------------------------------------------------

struct ReplyCase {
  const char* keys;
  float number;            // for a number reply
  const char* text;        // for a text reply
  const char* screen;
};

TEST(InputLineTest, NumberReplies) {
  const ReplyCase cases[] = {
      {"30\r", 30, "", "Minutes? 30"},
      {"3 0\r", 30, "", "Minutes? 3 0"},
      {"\r", 0, "", "Minutes?"},
      {"   \r", 0, "", "Minutes?"},
      {"22.5\r", 22.5f, "", "Minutes? 22.5"},
      {"30 min\r7\r", 7, "", "Minutes? 30 min\n\nRedo from start\n\nMinutes? 7"},
      {"abc\r7\r", 7, "", "Minutes? abc\n\nRedo from start\n\nMinutes? 7"},
      {"3,0\r7\r", 7, "", "Minutes? 3,0\n\nRedo from start\n\nMinutes? 7"},
      {"1E39\r7\r", 7, "", "Minutes? 1E39\n\nOverflow\nRedo from start\n\nMinutes? 7"},
      {"x\ry\r8\r", 8, "",
       "Minutes? x\n\nRedo from start\n\nMinutes? y\n\nRedo from start\n\nMinutes? 8"},
  };
  for (const ReplyCase& c : cases) {
    Typed t(c.keys);
    EXPECT_EQ(t.Input("Minutes", true, Reply::kNumber).number, c.number) << c.keys;
    EXPECT_EQ(t.Screen(), c.screen) << c.keys;
    EXPECT_EQ(t.console.screen().cursor_column(), 1) << c.keys;
    EXPECT_EQ(t.status, -1) << c.keys;
  }
}

TEST(InputLineTest, TextReplies) {
  const ReplyCase cases[] = {
      {"d\r", 0, "d", "Drive? d"},
      {"  d  \r", 0, "d", "Drive?   d"},
      {"\r", 0, "", "Drive?"},
      {"     \r", 0, "", "Drive?"},
      {"\"quoted, text\"\r", 0, "quoted, text", "Drive? \"quoted, text\""},
      {"a,b\rd\r", 0, "d", "Drive? a,b\n\nRedo from start\n\nDrive? d"},
  };
  for (const ReplyCase& c : cases) {
    Typed t(c.keys);
    EXPECT_EQ(t.Input("Drive", true, Reply::kText).text, c.text) << c.keys;
    EXPECT_EQ(t.Screen(), c.screen) << c.keys;
  }
}

TEST(InputLineTest, PromptIsWrittenUnchanged) {
  Typed t("3:20\r4:00\r");
  EXPECT_EQ(t.Input(" ", false, Reply::kText).text, "3:20");
  EXPECT_EQ(t.Input("(e.g. 30) ", true, Reply::kText).text, "4:00");
  EXPECT_EQ(t.Screen(), " 3:20\n(e.g. 30) ? 4:00");
}

TEST(InputLineTest, EnterMovesToColumnOneOfTheNextRow) {
  Typed t("5\r");
  t.console.PrintText("Tape length per side (in minutes)");
  t.Input("Minutes", true, Reply::kNumber);
  t.console.PrintText("after");
  EXPECT_EQ(t.Screen(), "Tape length per side (in minutes)\nMinutes? 5\nafter");
}

TEST(InputLineTest, AReplyEndingInColumn80LeavesNoEmptyRow) {
  Typed t(std::string(77, 'r') + "\r");
  EXPECT_EQ(t.Input("N", true, Reply::kText).text, std::string(77, 'r'));
  t.console.PrintText("after");
  EXPECT_EQ(t.Screen(), "N? " + std::string(77, 'r') + "\nafter");
}

// A reply that ends in column 80 of row 24 waits on the pending wrap: DEL
// there has nothing to delete and must not scroll, and neither must the end
// of the input while the cursor is inside the reply; only the line end after
// it scrolls, once.
TEST(InputLineTest, AReplyEndingInColumn80OfRow24ScrollsOnlyAtItsLineEnd) {
  const std::string reply(77, 'r');
  struct Case {
    std::string keys;
    std::vector<std::string> rows_21_to_24;
  };
  const Case cases[] = {
      // DEL at the end, then ENTER.
      {reply + kDelete + "\r", {"", "above", "N? " + reply, ""}},
      // The input ends inside the reply: below it, the message and its line end.
      {reply + kLeft + kLeft, {"above", "N? " + reply, "Input past end of file", ""}},
  };
  for (const Case& c : cases) {
    Typed t(c.keys);
    t.console.MoveCursor(23, 1);
    t.console.PrintText("above");
    std::vector<std::string> waits;
    t.front_end.on_wait = [&waits](const Screen& screen) {
      waits.push_back(RowText(screen, 23) + "|" + std::to_string(screen.cursor_row()));
    };
    t.Input("N", true, Reply::kText);
    // Every wait after the first key: "above" still on row 23, the cursor on 24.
    for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_EQ(waits[i], "above|24") << "wait " << i;
    std::vector<std::string> rows;
    for (int row = 21; row <= 24; ++row) rows.push_back(RowText(t.console.screen(), row));
    EXPECT_EQ(rows, c.rows_21_to_24) << ::testing::PrintToString(c.keys);
  }
}

TEST(InputLineTest, RedoFromStartOnRow24Scrolls) {
  Typed t("abc\r7\r");
  t.console.MoveCursor(24, 1);
  EXPECT_EQ(t.Input("Minutes", true, Reply::kNumber).number, 7);
  EXPECT_EQ(RowText(t.console.screen(), 19), "Minutes? abc");
  EXPECT_EQ(RowText(t.console.screen(), 20), "");
  EXPECT_EQ(RowText(t.console.screen(), 21), "Redo from start");
  EXPECT_EQ(RowText(t.console.screen(), 22), "");
  EXPECT_EQ(RowText(t.console.screen(), 23), "Minutes? 7");
  EXPECT_EQ(RowText(t.console.screen(), 24), "");
  EXPECT_EQ(RowText(t.console.screen(), 25), "");
}

TEST(InputLineTest, InputPastEndOfFileWhileTyping) {
  Typed t(std::string("ab") + kLeft + kLeft);
  t.Input("Drive", true, Reply::kText);
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.Screen(), "Drive? ab\nInput past end of file");
}

TEST(InputLineTest, InputPastEndOfFileAfterAMultiRowReplyGoesBelowIt) {
  Typed t(std::string(100, 'z') + kHome);
  t.Input("Drive", true, Reply::kText);
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.Screen(), "Drive? " + std::string(73, 'z') + "\n" + std::string(27, 'z') + "\nInput past end of file");
}

// ---- Line input: editing ---------------------------------------------------

// The first row and the cursor each time the line input waits for a key.
std::vector<std::string> TraceRowOne(Typed& t) {
  std::vector<std::string> trace;
  t.front_end.on_wait = [&trace](const Screen& screen) {
    trace.push_back(RowText(screen, 1) + " @" + std::to_string(screen.cursor_row()) + "," +
                    std::to_string(screen.cursor_column()));
  };
  t.Input("Name", true, Reply::kText);
  return trace;
}

TEST(LineEditTest, ArrowsHomeEndDeleteInsertAtTheCursor) {
  Typed t(std::string("ab") + kLeft + "X" + kHome + kDelete + kEnd + "c\r");
  const std::vector<std::string> trace = TraceRowOne(t);
  const std::vector<std::string> expected = {
      "Name? @1,7",             // waiting for "a"
      "Name? a @1,8",           // "b"
      "Name? ab @1,9",          // LEFT
      "Name? ab @1,8",          // "X", inserted before "b"
      "Name? aXb @1,9",         // HOME
      "Name? aXb @1,7",         // DEL
      "Name? Xb @1,7",          // END
      "Name? Xb @1,9",          // "c"
      "Name? Xbc @1,10",        // ENTER
  };
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(t.Screen(), "Name? Xbc");
  EXPECT_EQ(t.Cursor(), "2,1");
}

TEST(LineEditTest, BackspaceInTheMiddleRedrawsTheRestOfTheLine) {
  Typed t(std::string("abcd") + kLeft + kLeft + kBackspace + "\r");
  const std::vector<std::string> trace = TraceRowOne(t);
  EXPECT_EQ(trace.back(), "Name? acd @1,8");  // the old "d" is blanked; cursor on "c"
  EXPECT_EQ(t.Screen(), "Name? acd");
}

TEST(LineEditTest, KeysThatCannotActChangeNothing) {
  struct Case {
    std::string keys;
    const char* reply;
  };
  const Case cases[] = {
      {std::string(kBackspace) + "a\r", "a"},                    // BACKSPACE at the start
      {std::string("ab") + kHome + kBackspace + "\r", "ab"},
      {std::string("ab") + kDelete + "\r", "ab"},                // DEL at the end
      {std::string("ab") + kRight + "c\r", "abc"},               // RIGHT at the end
      {std::string(kLeft) + "a\r", "a"},                         // LEFT at the start
      {std::string("ab") + kHome + kRight + kDelete + "\r", "a"},
      {std::string("abc") + kLeft + kLeft + kBackspace + kBackspace + "\r", "bc"},
  };
  for (const Case& c : cases) {
    Typed t(c.keys);
    EXPECT_EQ(t.Input("Name", true, Reply::kText).text, c.reply);
    EXPECT_EQ(t.Screen(), std::string("Name? ") + c.reply);
  }
}

// The readline keys: keystrokes -> the line taken and what it shows.
TEST(LineEditTest, ReadlineKeys) {
  struct Case {
    std::string keys;
    const char* reply;
  };
  const Case cases[] = {
      {"bc\x01" "a\r", "abc"},                              // CTRL+A: start
      {std::string("ab") + kHome + "\x05" "c\r", "abc"},      // CTRL+E: end
      {"ac\x02" "b\r", "abc"},                              // CTRL+B: left
      {std::string("ac") + kHome + "\x06" "b\r", "abc"},      // CTRL+F: right
      {"abxc\x02\x02\x04\r", "abc"},                        // CTRL+D: delete under the cursor
      {"abc\x04\r", "abc"},                                 // ... nothing at the end
      {"abx\x08" "c\r", "abc"},                             // CTRL+H: backspace
      {"abcdef\x02\x02\x02\x0b\r", "abc"},                 // CTRL+K: kill to the end
      {"xyzabc\x02\x02\x02\x15\r", "abc"},                 // CTRL+U: kill to the start
      {"abc\x15\r", ""},
      {"one two three\x17\r", "one two"},                   // CTRL+W: the word before
      {"one two  \x17\r", "one"},                           // ... and the spaces after it
      {"one two\x02\x02\x17\r", "one wo"},                 // ... up to the cursor
      {"one\x01\x17\r", "one"},                            // ... nothing at the start
      {"ab\x17\x17" "c\r", "c"},
  };
  for (const Case& c : cases) {
    Typed t(c.keys);
    EXPECT_EQ(t.Input("Name", true, Reply::kText).text, c.reply) << ::testing::PrintToString(c.keys);
    std::string shown = std::string("Name? ") + c.reply;
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(t.Screen(), shown) << ::testing::PrintToString(c.keys);
  }
}

// A kill blanks what it took off a wrapped reply, and the cursor stays at
// the edit position.
TEST(LineEditTest, KillingAWrappedReplyBlanksItsSecondRow) {
  Typed t(std::string(90, 'a') + "\x01\x06\x0b" "b\r");
  EXPECT_EQ(t.Input("N", true, Reply::kText).text, "ab");
  EXPECT_EQ(t.Screen(), "N? ab");
  EXPECT_EQ(t.Cursor(), "2,1");
}

// CTRL+K inside a reply on row 24, the reply on one row, wrapped (which
// scrolled the screen) or ending in column 80: what it takes off is blanked
// without scrolling again, the cursor stays where the reply now ends, and
// the reply goes on from its scrolled start. The keys after the kill are
// typed once the line input has drawn it.
TEST(LineEditTest, KillingToTheEndOfAReplyOnRow24) {
  const std::string a77(77, 'a'), b80(80, 'b'), r(70, 'r');
  struct Case {
    std::string to_the_kill;
    std::vector<std::string> rows_22_to_24_killed;
    std::string cursor_killed;
    std::string after;
    std::string reply;
    std::vector<std::string> rows_20_to_24;
  };
  const Case cases[] = {
      {"abcdef\x02\x02\x02\x0b", {"", "above", "N? abc"}, "24,7",
       "\r", "abc", {"", "", "above", "N? abc", ""}},
      // Killed in the reply's first row, its second row blanked.
      {std::string(90, 'a') + "\x01\x06\x06\x06\x06\x06\x0b", {"above", "N? aaaaa", ""}, "23,9",
       "\r", "aaaaa", {"", "", "above", "N? aaaaa", ""}},
      // Killed in its second row.
      {std::string(90, 'a') + "\x02\x02\x02\x02\x02\x0b", {"above", "N? " + a77, "aaaaaaaa"}, "24,9",
       "b\r", std::string(85, 'a') + "b", {"", "above", "N? " + a77, "aaaaaaaab", ""}},
      // Killed whole, then typed past row 24 again: a second scroll.
      {std::string(90, 'a') + "\x01\x0b", {"above", "N?", ""}, "23,4",
       std::string(170, 'b') + "\x01X\r", "X" + std::string(170, 'b'),
       {"above", "N? X" + std::string(76, 'b'), b80, std::string(14, 'b'), ""}},
      // A reply ending in column 80: the blanks end there too, on the
      // pending wrap.
      {r + "rrrrrrr\x02\x02\x02\x02\x02\x02\x02\x0b", {"", "above", "N? " + r}, "24,74",
       "\r", r, {"", "", "above", "N? " + r, ""}},
      // Killed back to column 80 of the row above: the wrap stays pending,
      // and ENTER leaves no empty row.
      {std::string(80, 'a') + "\x02\x02\x02\x0b", {"above", "N? " + a77, ""}, "23,81",
       "\r", a77, {"", "", "above", "N? " + a77, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.to_the_kill));
    Typed t(c.to_the_kill);
    t.console.MoveCursor(23, 1);
    t.console.PrintText("above");
    std::vector<std::string> killed;
    t.front_end.on_wait = [&](const Screen& screen) {
      if (t.front_end.keys_waiting() > 0 || !killed.empty()) return;
      for (int row = 22; row <= 24; ++row) killed.push_back(RowText(screen, row));
      killed.push_back(std::to_string(screen.cursor_row()) + "," + std::to_string(screen.cursor_column()));
      t.front_end.Type(c.after);
    };
    EXPECT_EQ(t.Input("N", true, Reply::kText).text, c.reply);
    std::vector<std::string> expected_killed = c.rows_22_to_24_killed;
    expected_killed.push_back(c.cursor_killed);
    EXPECT_EQ(killed, expected_killed);
    std::vector<std::string> rows;
    for (int row = 20; row <= 24; ++row) rows.push_back(RowText(t.console.screen(), row));
    EXPECT_EQ(rows, c.rows_20_to_24);
    EXPECT_EQ(t.Cursor(), "24,1");
  }
}

TEST(LineEditTest, OtherKeysAreIgnored) {
  // ESC, TAB, up and down arrows, INS, F1, PgUp.
  Typed t("a\x1b\t\x1b[A\x1b[B\x1b[2~\x1bOP\x1b[5~b\r");
  EXPECT_EQ(t.Input("Name", true, Reply::kText).text, "ab");
  EXPECT_EQ(t.Screen(), "Name? ab");
}

TEST(LineEditTest, CodePage437CharactersAreTypedAsOneByte) {
  Typed t("\xc3\xa9t\xc3\xa9\r");  // "été" in UTF-8
  EXPECT_EQ(t.Input("Name", true, Reply::kText).text, "\x82t\x82");
  EXPECT_EQ(t.Screen(), "Name? \xc3\xa9t\xc3\xa9");
}

TEST(LineEditTest, TheReplyIsCappedAt255Characters) {
  Typed t(std::string(300, 'x') + "\r");
  EXPECT_EQ(t.Input("N", true, Reply::kText).text, std::string(255, 'x'));
  const std::string typed = "N? " + std::string(255, 'x');
  EXPECT_EQ(t.Screen(), typed.substr(0, 80) + "\n" + typed.substr(80, 80) + "\n" + typed.substr(160, 80) + "\n" +
                            typed.substr(240));
  EXPECT_EQ(t.Cursor(), "5,1");
}

TEST(LineEditTest, EditingAtTheStartOfAWrappedReply) {
  const std::string prompt(75, '.');
  Typed t(std::string("abcdefgh") + kHome + "X" + kDelete + "\r");
  std::vector<std::string> cursors;
  t.front_end.on_wait = [&cursors](const Screen& screen) {
    cursors.push_back(std::to_string(screen.cursor_row()) + "," + std::to_string(screen.cursor_column()));
  };
  EXPECT_EQ(t.Input(prompt, true, Reply::kText).text, "Xbcdefgh");
  EXPECT_EQ(cursors.back(), "1,79");  // after "X", on "b"
  EXPECT_EQ(t.Screen(), prompt + "? Xbc\ndefgh");
  EXPECT_EQ(t.Cursor(), "3,1");  // below the whole reply, not below its first row
}

TEST(LineEditTest, ShorteningAWrappedReplyBlanksTheSecondRow) {
  Typed t(std::string(85, 'a') + kHome + kDelete + kDelete + kDelete + kDelete + kDelete + kDelete + "\r");
  EXPECT_EQ(t.Input("N", true, Reply::kText).text, std::string(79, 'a'));
  EXPECT_EQ(t.Screen(), "N? " + std::string(77, 'a') + "\naa");
  EXPECT_EQ(t.Cursor(), "3,1");
}

TEST(LineEditTest, TypingOnRow24ScrollsAndEditingFollowsTheScroll) {
  Typed t(std::string(80, 'a') + kHome + "Z" + "\r");
  t.console.PrintText("top");
  t.console.MoveCursor(24, 1);
  EXPECT_EQ(t.Input("N", true, Reply::kText).text, "Z" + std::string(80, 'a'));
  EXPECT_EQ(RowText(t.console.screen(), 1), "");  // "top" scrolled away
  EXPECT_EQ(RowText(t.console.screen(), 22), "N? Z" + std::string(76, 'a'));
  EXPECT_EQ(RowText(t.console.screen(), 23), "aaaa");
  EXPECT_EQ(RowText(t.console.screen(), 24), "");
  EXPECT_EQ(RowText(t.console.screen(), 25), "");
  EXPECT_EQ(t.Cursor(), "24,1");
}

TEST(LineEditTest, APromptEndingInColumn80OnRow24) {
  // The reply starts at a pending wrap: the first character scrolls, and
  // taking it back leaves the cursor after the prompt.
  const std::string prompt(78, 'p');
  Typed t(std::string("a") + kBackspace + "b\r");
  std::vector<std::string> trace;
  t.front_end.on_wait = [&trace](const Screen& screen) {
    trace.push_back(RowText(screen, 23) + "|" + RowText(screen, 24) + " @" + std::to_string(screen.cursor_row()) +
                    "," + std::to_string(screen.cursor_column()));
  };
  t.console.MoveCursor(24, 1);
  EXPECT_EQ(t.Input(prompt, true, Reply::kText).text, "b");
  const std::string shown = prompt + "? ";
  const std::string shown_trimmed = prompt + "?";
  const std::vector<std::string> expected = {
      "|" + shown_trimmed + " @24,81",      // waiting for "a"
      shown_trimmed + "|a @24,2",           // BACKSPACE
      shown_trimmed + "| @23,81",           // "b"
      shown_trimmed + "|b @24,2",           // ENTER
  };
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(RowText(t.console.screen(), 22), shown_trimmed);
  EXPECT_EQ(RowText(t.console.screen(), 23), "b");
  EXPECT_EQ(t.Cursor(), "24,1");
}

}  // namespace
}  // namespace dubsort
