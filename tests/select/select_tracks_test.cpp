#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "select/select.h"
#include "support/expected_screens.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::string Runs(std::initializer_list<std::pair<char, int>> runs) {
  std::string colours;
  for (const auto& [colour, count] : runs) colours += std::string(static_cast<std::size_t>(count), colour);
  return colours;
}

// The selection screen run on prepared tracks, with a snapshot of the screen
// each time it waits for a key: shots[k] is the screen after k keys.
struct SelectionRun {
  SelectionRun(std::vector<std::pair<int, int>> tracks, std::string keys) : run(keys) {
    ProgramState& s = run.state();
    s.TrackCount = static_cast<std::int16_t>(tracks.size());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      s.TrackMinutes[i + 1] = static_cast<std::int16_t>(tracks[i].first);
      s.TrackSeconds[i + 1] = static_cast<std::int16_t>(tracks[i].second);
    }
    CreateArray(s.ListLines, tracks.size() + 2);
    run.front_end.on_wait = [this](const Screen& screen) { shots.push_back(screen); };
  }
  int Select() { return run.RunStep(SelectTracks); }

  TestProgram run;
  std::vector<Screen> shots;
};

// Track i lasts i minutes and 30 + i seconds, so every row is told apart.
std::vector<std::pair<int, int>> NumberedTracks(int count) {
  std::vector<std::pair<int, int>> tracks;
  for (int i = 1; i <= count; ++i) tracks.emplace_back(i, 30 + i);
  return tracks;
}

const std::string& kEmpty = kEmptyBoxRow;
constexpr const char* kUpRow = "        ║  ↑  ↑  ↑  ↑  ↑  ↑  ↑  ║";
constexpr const char* kDownRow = "        ║  ↓  ↓  ↓  ↓  ↓  ↓  ↓  ║";

// The list rows (5..19) whose cells stand on blue.
std::vector<int> HighlightedRows(const Screen& screen) {
  std::vector<int> rows;
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (screen.at(row, column).bg == 1) {
        rows.push_back(row);
        break;
      }
    }
  }
  return rows;
}

// ---- Layout and colours ----

TEST(SelectionScreen, ThreeTracks) {
  SelectionRun selection({{4, 5}, {12, 7}, {0, 0}}, kDown + " " + "\x1b");
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 3u);
  const Screen& first = selection.shots[0];
  EXPECT_EQ(ScreenText(first), SelectionScreen({kEmpty,
                                                "        ║Track  1    4:05   Y   ║",
                                                "        ║Track  2   12:07   Y   ║",
                                                "        ║Track  3    0:00   Y   ║",
                                                kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                                kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
  // Marked rows are bright white, the cursor row on blue; the box is light
  // grey and the (blank) indicator rows are green.
  EXPECT_EQ(Foregrounds(first, 5), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(first, 5), Runs({{'0', 9}, {'1', 23}, {'0', 48}}));
  EXPECT_EQ(Backgrounds(first, 6), Runs({{'0', 80}}));
  EXPECT_EQ(Foregrounds(first, 7), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(Foregrounds(first, 8), Runs({{'7', 80}}));
  EXPECT_EQ(Foregrounds(first, 4), Runs({{'7', 9}, {'2', 23}, {'7', 48}}));
  EXPECT_EQ(Foregrounds(first, 20), Runs({{'7', 9}, {'2', 23}, {'7', 48}}));
  EXPECT_EQ(Foregrounds(first, 1), Runs({{'7', 80}}));
  EXPECT_EQ(Foregrounds(first, 3), Runs({{'7', 80}}));

  // Down, then SPACE unmarks track 2: dark grey on blue, the row says N.
  const Screen& flipped = selection.shots[2];
  EXPECT_EQ(RowText(flipped, 5), "        ║Track  1    4:05   Y   ║");
  EXPECT_EQ(RowText(flipped, 6), "        ║Track  2   12:07   N   ║");
  EXPECT_EQ(Foregrounds(flipped, 5), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(flipped, 5), Runs({{'0', 80}}));
  EXPECT_EQ(Foregrounds(flipped, 6), Runs({{'7', 9}, {'8', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(flipped, 6), Runs({{'0', 9}, {'1', 23}, {'0', 48}}));

  const ProgramState& s = selection.run.state();
  EXPECT_EQ(s.ListLines[1], "Track  1    4:05   Y   ");
  EXPECT_EQ(s.ListLines[2], "Track  2   12:07   N   ");
  EXPECT_EQ(s.ListLines[3], "Track  3    0:00   Y   ");
  EXPECT_EQ(s.ListLines[4], std::string(20, ' '));
  EXPECT_EQ(s.TrackPlay[1], 1);
  EXPECT_EQ(s.TrackPlay[2], 0);
  EXPECT_EQ(s.TrackPlay[3], 1);
}

TEST(SelectionScreen, EscEndsTheProgramWithTheScreenAsDrawn) {
  SelectionRun selection({{4, 5}, {3, 59}}, " \x1b");
  EXPECT_EQ(selection.Select(), 0);
  const Screen& screen = selection.run.screen();
  const Screen& drawn = selection.shots.back();
  EXPECT_EQ(ScreenText(screen), ScreenText(drawn));
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_EQ(Foregrounds(screen, row), Foregrounds(drawn, row));
    EXPECT_EQ(Backgrounds(screen, row), Backgrounds(drawn, row));
  }
  EXPECT_EQ(RowText(screen, 5), "        ║Track  1    4:05   N   ║");
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
}

TEST(SelectionScreen, EnterLeavesWithTheScreenClearedInNormalColours) {
  SelectionRun selection({{4, 5}, {3, 59}}, kDown + "x\r");
  EXPECT_EQ(selection.Select(), -1);
  const Screen& screen = selection.run.screen();
  EXPECT_EQ(ScreenText(screen), "");
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(Foregrounds(screen, 5), Runs({{'7', 80}}));
  EXPECT_EQ(Backgrounds(screen, 5), Runs({{'0', 80}}));
  const ProgramState& s = selection.run.state();
  EXPECT_EQ(s.TrackPlay[1], 1);
  EXPECT_EQ(s.TrackPlay[2], 0);
  EXPECT_EQ(s.ListLines[2], "Track  2    3:59   N   ");
}

TEST(SelectionScreen, EveryTrackStartsMarked) {
  SelectionRun selection({{1, 0}, {2, 0}, {3, 0}}, "\r");
  selection.run.state().TrackPlay = {};
  selection.run.state().TrackPlay[2] = 0;
  selection.run.state().TrackPlay[4] = 1;  // beyond the tracks: left alone
  EXPECT_EQ(selection.Select(), -1);
  const ProgramState& s = selection.run.state();
  EXPECT_EQ(s.TrackPlay[1], 1);
  EXPECT_EQ(s.TrackPlay[2], 1);
  EXPECT_EQ(s.TrackPlay[3], 1);
  EXPECT_EQ(s.TrackPlay[4], 1);
  EXPECT_EQ(s.TrackPlay[5], 0);
}

TEST(SelectionScreen, FlippingTwiceMarksAgain) {
  SelectionRun selection({{4, 5}}, "  \x1b");
  EXPECT_EQ(selection.Select(), 0);
  EXPECT_EQ(RowText(selection.shots[1], 5), "        ║Track  1    4:05   N   ║");
  EXPECT_EQ(RowText(selection.shots[2], 5), "        ║Track  1    4:05   Y   ║");
  EXPECT_EQ(Foregrounds(selection.shots[2], 5), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(selection.run.state().TrackPlay[1], 1);
}

// ---- The window that follows the cursor ----

TEST(SelectionScreen, SixteenTracksBeforeAndAfterScrolling) {
  SelectionRun selection(NumberedTracks(16), Repeat(kDown, 15) + "\x1b");
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 16u);
  EXPECT_EQ(ScreenText(selection.shots[0]), SelectionScreen({kEmpty,
                                                              "        ║Track  1    1:31   Y   ║",
                                                              "        ║Track  2    2:32   Y   ║",
                                                              "        ║Track  3    3:33   Y   ║",
                                                              "        ║Track  4    4:34   Y   ║",
                                                              "        ║Track  5    5:35   Y   ║",
                                                              "        ║Track  6    6:36   Y   ║",
                                                              "        ║Track  7    7:37   Y   ║",
                                                              "        ║Track  8    8:38   Y   ║",
                                                              "        ║Track  9    9:39   Y   ║",
                                                              "        ║Track 10   10:40   Y   ║",
                                                              "        ║Track 11   11:41   Y   ║",
                                                              "        ║Track 12   12:42   Y   ║",
                                                              "        ║Track 13   13:43   Y   ║",
                                                              "        ║Track 14   14:44   Y   ║",
                                                              "        ║Track 15   15:45   Y   ║",
                                                              kDownRow}));
  EXPECT_EQ(HighlightedRows(selection.shots[0]), std::vector<int>{5});
  EXPECT_EQ(ScreenText(selection.shots[15]), SelectionScreen({kUpRow,
                                                               "        ║Track  2    2:32   Y   ║",
                                                               "        ║Track  3    3:33   Y   ║",
                                                               "        ║Track  4    4:34   Y   ║",
                                                               "        ║Track  5    5:35   Y   ║",
                                                               "        ║Track  6    6:36   Y   ║",
                                                               "        ║Track  7    7:37   Y   ║",
                                                               "        ║Track  8    8:38   Y   ║",
                                                               "        ║Track  9    9:39   Y   ║",
                                                               "        ║Track 10   10:40   Y   ║",
                                                               "        ║Track 11   11:41   Y   ║",
                                                               "        ║Track 12   12:42   Y   ║",
                                                               "        ║Track 13   13:43   Y   ║",
                                                               "        ║Track 14   14:44   Y   ║",
                                                               "        ║Track 15   15:45   Y   ║",
                                                               "        ║Track 16   16:46   Y   ║",
                                                               kEmpty}));
  EXPECT_EQ(HighlightedRows(selection.shots[15]), std::vector<int>{19});
  // The arrows of the indicators are green, on columns 12, 15, ... 30.
  EXPECT_EQ(Foregrounds(selection.shots[15], 4), Runs({{'7', 9}, {'2', 23}, {'7', 48}}));
  EXPECT_EQ(selection.shots[15].at(4, 12).ch, 24);
  EXPECT_EQ(selection.shots[15].at(4, 30).ch, 24);
  EXPECT_EQ(selection.shots[0].at(20, 12).ch, 25);
  EXPECT_EQ(selection.shots[0].at(20, 30).ch, 25);
}

TEST(SelectionScreen, FifteenTracksNeverShowAnIndicator) {
  SelectionRun selection(NumberedTracks(15), Repeat(kDown, 16) + Repeat(kUp, 16) + "\x1b");
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 33u);
  for (std::size_t k = 0; k < selection.shots.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(RowText(selection.shots[k], 4), kEmpty);
    EXPECT_EQ(RowText(selection.shots[k], 5), "        ║Track  1    1:31   Y   ║");
    EXPECT_EQ(RowText(selection.shots[k], 20), kEmpty);
  }
  EXPECT_EQ(HighlightedRows(selection.shots[14]), std::vector<int>{19});
  EXPECT_EQ(HighlightedRows(selection.shots[16]), std::vector<int>{19});  // no track below 15
  EXPECT_EQ(HighlightedRows(selection.shots[32]), std::vector<int>{5});   // no track above 1
}

TEST(SelectionScreen, TwentyTrackWalk) {
  // 14 downs, the 15th, four more, one too many; then 14 ups and one more.
  SelectionRun selection(NumberedTracks(20), Repeat(kDown, 20) + Repeat(kUp, 15) + "\x1b");
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 36u);
  const auto shown = [](const Screen& screen) {
    return std::pair{RowText(screen, 5), RowText(screen, 19)};
  };
  const std::string track1 = "        ║Track  1    1:31   Y   ║";
  const std::string track2 = "        ║Track  2    2:32   Y   ║";
  const std::string track5 = "        ║Track  5    5:35   Y   ║";
  const std::string track6 = "        ║Track  6    6:36   Y   ║";
  const std::string track15 = "        ║Track 15   15:45   Y   ║";
  const std::string track16 = "        ║Track 16   16:46   Y   ║";
  const std::string track19 = "        ║Track 19   19:49   Y   ║";
  const std::string track20 = "        ║Track 20   20:50   Y   ║";

  // On entry: tracks 1-15, track 1 highlighted, only the down indicator.
  EXPECT_EQ(shown(selection.shots[0]), std::pair(track1, track15));
  EXPECT_EQ(HighlightedRows(selection.shots[0]), std::vector<int>{5});
  EXPECT_EQ(RowText(selection.shots[0], 4), kEmpty);
  EXPECT_EQ(RowText(selection.shots[0], 20), kDownRow);
  // 14 downs reach track 15 on row 19 without scrolling.
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shown(selection.shots[k]), std::pair(track1, track15));
    EXPECT_EQ(HighlightedRows(selection.shots[k]), std::vector<int>{5 + k});
  }
  // The 15th scrolls one row: tracks 2-16, both indicators.
  EXPECT_EQ(shown(selection.shots[15]), std::pair(track2, track16));
  EXPECT_EQ(HighlightedRows(selection.shots[15]), std::vector<int>{19});
  EXPECT_EQ(RowText(selection.shots[15], 4), kUpRow);
  EXPECT_EQ(RowText(selection.shots[15], 20), kDownRow);
  // Four more reach track 20: tracks 6-20, the down indicator blanked.
  EXPECT_EQ(ScreenText(selection.shots[19]), SelectionScreen({kUpRow,
                                                               "        ║Track  6    6:36   Y   ║",
                                                               "        ║Track  7    7:37   Y   ║",
                                                               "        ║Track  8    8:38   Y   ║",
                                                               "        ║Track  9    9:39   Y   ║",
                                                               "        ║Track 10   10:40   Y   ║",
                                                               "        ║Track 11   11:41   Y   ║",
                                                               "        ║Track 12   12:42   Y   ║",
                                                               "        ║Track 13   13:43   Y   ║",
                                                               "        ║Track 14   14:44   Y   ║",
                                                               "        ║Track 15   15:45   Y   ║",
                                                               "        ║Track 16   16:46   Y   ║",
                                                               "        ║Track 17   17:47   Y   ║",
                                                               "        ║Track 18   18:48   Y   ║",
                                                               "        ║Track 19   19:49   Y   ║",
                                                               "        ║Track 20   20:50   Y   ║",
                                                               kEmpty}));
  EXPECT_EQ(HighlightedRows(selection.shots[19]), std::vector<int>{19});
  // A further down changes nothing.
  EXPECT_EQ(selection.shots[20], selection.shots[19]);
  // 14 ups move the highlight to track 6 on row 5 without scrolling.
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shown(selection.shots[20 + k]), std::pair(track6, track20));
    EXPECT_EQ(HighlightedRows(selection.shots[20 + k]), std::vector<int>{19 - k});
  }
  // The next shows tracks 5-19, both indicators again.
  EXPECT_EQ(shown(selection.shots[35]), std::pair(track5, track19));
  EXPECT_EQ(HighlightedRows(selection.shots[35]), std::vector<int>{5});
  EXPECT_EQ(RowText(selection.shots[35], 4), kUpRow);
  EXPECT_EQ(RowText(selection.shots[35], 20), kDownRow);
}

TEST(SelectionScreen, FlipsAfterScrollingMarkTheTrackUnderTheCursor) {
  SelectionRun selection(NumberedTracks(20), Repeat(kDown, 17) + " " + Repeat(kUp, 3) + " \r");
  EXPECT_EQ(selection.Select(), -1);
  const ProgramState& s = selection.run.state();
  for (int i = 1; i <= 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.TrackPlay[i], i == 18 || i == 15 ? 0 : 1);
  }
  // After the first flip: tracks 4-18, track 18 dark grey on blue on row 19.
  const Screen& flipped = selection.shots[18];
  EXPECT_EQ(RowText(flipped, 19), "        ║Track 18   18:48   N   ║");
  EXPECT_EQ(Foregrounds(flipped, 19), Runs({{'7', 9}, {'8', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(flipped, 19), Runs({{'0', 9}, {'1', 23}, {'0', 48}}));
  // Three ups later (no scrolling) track 18 is dark grey on black.
  EXPECT_EQ(Backgrounds(selection.shots[21], 19), Runs({{'0', 80}}));
  EXPECT_EQ(Foregrounds(selection.shots[21], 19), Runs({{'7', 9}, {'8', 23}, {'7', 48}}));
  EXPECT_EQ(HighlightedRows(selection.shots[21]), std::vector<int>{16});
}

// ---- Edge cases ----

TEST(SelectionScreen, EmptyList) {
  SelectionRun selection({}, kDown + kUp + " " + "\r");
  EXPECT_EQ(selection.Select(), -1);
  ASSERT_EQ(selection.shots.size(), 4u);
  EXPECT_EQ(ScreenText(selection.shots[0]), SelectionScreen({kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                                              kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                                                              kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}));
  EXPECT_EQ(HighlightedRows(selection.shots[0]), std::vector<int>{});
  // Neither the arrows nor the flip show anything.
  for (std::size_t k = 1; k < selection.shots.size(); ++k) EXPECT_EQ(selection.shots[k], selection.shots[0]);
  // The flip rewrote the hidden entry under the cursor: entry 1 was never
  // set on entry, so it flips from 0 to 1.
  const ProgramState& s = selection.run.state();
  EXPECT_EQ(s.TrackPlay[1], 1);
  EXPECT_EQ(s.ListLines[1], std::string(19, ' ') + "Y   ");
  EXPECT_EQ(ScreenText(selection.run.screen()), "");
}

TEST(SelectionScreen, HundredMinuteTrackDrawsOverTheBorderUntilFlipped) {
  SelectionRun selection({{100, 5}, {99, 59}}, " \x1b");
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 2u);
  const Screen& before = selection.shots[0];
  EXPECT_EQ(RowText(before, 5), "        ║Track  1   100:05   Y");
  EXPECT_EQ(RowText(before, 6), "        ║Track  2   99:59   Y   ║");
  EXPECT_EQ(Foregrounds(before, 5), Runs({{'7', 9}, {'F', 24}, {'7', 47}}));
  EXPECT_EQ(Backgrounds(before, 5), Runs({{'0', 9}, {'1', 24}, {'0', 47}}));
  // The flipped row is 23 characters again; the mark moves one column left
  // and the blank the longer row drew over the border stays.
  const Screen& after = selection.shots[1];
  EXPECT_EQ(RowText(after, 5), "        ║Track  1   100:05  N");
  EXPECT_EQ(after.at(5, 33).ch, ' ');
  EXPECT_EQ(Foregrounds(after, 5), Runs({{'7', 9}, {'8', 23}, {'F', 1}, {'7', 47}}));
  EXPECT_EQ(Backgrounds(after, 5), Runs({{'0', 9}, {'1', 24}, {'0', 47}}));
  const ProgramState& s = selection.run.state();
  EXPECT_EQ(s.ListLines[1], "Track  1   100:05  N   ");
}

TEST(SelectionScreen, RowTextsFollowTheMinutesAndSeconds) {
  SelectionRun selection({{0, 9}, {9, 10}, {10, 9}, {59, 59}, {999, 0}, {1000, 1}}, "\r");
  EXPECT_EQ(selection.Select(), -1);
  const ProgramState& s = selection.run.state();
  EXPECT_EQ(s.ListLines[1], "Track  1    0:09   Y   ");
  EXPECT_EQ(s.ListLines[2], "Track  2    9:10   Y   ");
  EXPECT_EQ(s.ListLines[3], "Track  3   10:09   Y   ");
  EXPECT_EQ(s.ListLines[4], "Track  4   59:59   Y   ");
  EXPECT_EQ(s.ListLines[5], "Track  5   999:00   Y   ");
  EXPECT_EQ(s.ListLines[6], "Track  6   1000:01   Y   ");
  EXPECT_EQ(s.ListLines[7], std::string(20, ' '));
  EXPECT_EQ(s.CurrentMinutes, 1000);
  EXPECT_EQ(s.CurrentSeconds, 1);
}

// Keys delivered exactly as given, without a decoder, so that every PC key
// text can be pressed.
class KeyList : public FrontEnd {
 public:
  explicit KeyList(std::vector<std::string> keys) : keys_(keys.begin(), keys.end()) {}
  std::string PollKey(const Screen&) override {
    if (keys_.empty()) return {};
    std::string next = keys_.front();
    keys_.pop_front();
    return next;
  }
  std::optional<std::string> WaitKey(const Screen& screen) override {
    if (keys_.empty()) return std::nullopt;
    return PollKey(screen);
  }
  int Finish(const Screen&, int) override { return 0; }

 private:
  std::deque<std::string> keys_;
};

TEST(SelectionScreen, EveryOtherKeyFlips) {
  const std::vector<std::string> flips = {" ", "a", "Y", "7", key::kTab, key::kBackspace, key::kLeft,
                                          key::kRight, key::kHome, key::kEnd, key::kPageUp, key::kPageDown,
                                          key::kInsert, key::kDelete, key::Extended(59), key::Extended(134)};
  for (const std::string& flip : flips) {
    SCOPED_TRACE(::testing::PrintToString(flip));
    KeyList keys({flip, key::kEnter});
    Console console(keys);
    MemoryTrackFiles files;
    Program program{{}, console, files, {}};
    program.state.TrackCount = 2;
    CreateArray(program.state.ListLines, 4);
    SelectTracks(program);
    EXPECT_EQ(program.state.TrackPlay[1], 0);
    EXPECT_EQ(program.state.TrackPlay[2], 1);
  }
}

TEST(SelectionScreen, InputEndingOnTheScreenEndsWithStatus1) {
  SelectionRun selection({{4, 5}}, " ");
  EXPECT_EQ(selection.Select(), 1);
  EXPECT_NE(ScreenText(selection.run.screen()).find("Input past end of file"), std::string::npos);
}

// ---- Titles: row 23 names the highlighted track ----

// The three rows of a short list, and the whole screen with row 23 below it.
std::string ThreeTrackScreen(const std::string& title_row) {
  return SelectionScreen({kEmpty, "        ║Track  1    4:05   Y   ║", "        ║Track  2   12:07   Y   ║",
                          "        ║Track  3    3:59   Y   ║", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                          kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}) +
         (title_row.empty() ? "" : "\n\n" + title_row);
}

TEST(SelectionTitles, TheHighlightedTracksTitleFollowsTheHighlight) {
  // As a playlist's "#EXTINF:245,The Examples - Opening Night" gives them,
  // and a cue sheet's TITLE without a PERFORMER.
  SelectionRun selection({{4, 5}, {12, 7}, {3, 59}}, kDown + kDown + kUp + "\x1b");
  selection.run.program.track_details[1] = {"Opening Night", "The Examples", "/music/01.flac"};
  selection.run.program.track_details[2] = {"Interlude", "", ""};
  selection.run.program.track_details[3] = {"", "The Examples", "/music/03.flac"};  // no title
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 4u);
  EXPECT_EQ(ScreenText(selection.shots[0]), ThreeTrackScreen("Track  1: The Examples - Opening Night"));
  EXPECT_EQ(ScreenText(selection.shots[1]), ThreeTrackScreen("Track  2: Interlude"));
  // A track without a title leaves the row blank, the others' titles gone.
  EXPECT_EQ(ScreenText(selection.shots[2]), ThreeTrackScreen(""));
  EXPECT_EQ(ScreenText(selection.shots[3]), ThreeTrackScreen("Track  2: Interlude"));
  // Light grey on black over the whole row; the rest of the screen in the
  // colours the screen has without titles.
  for (const Screen& shot : selection.shots) {
    EXPECT_EQ(Foregrounds(shot, 23), Runs({{'7', 80}}));
    EXPECT_EQ(Backgrounds(shot, 23), Runs({{'0', 80}}));
  }
  EXPECT_EQ(Foregrounds(selection.shots[0], 5), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(selection.shots[0], 5), Runs({{'0', 9}, {'1', 23}, {'0', 48}}));
  EXPECT_EQ(Foregrounds(selection.shots[0], 20), Runs({{'7', 9}, {'2', 23}, {'7', 48}}));
  EXPECT_EQ(selection.run.screen().foreground(), 7);
  EXPECT_EQ(selection.run.screen().background(), 0);
}

TEST(SelectionTitles, TextsFromTagsAreShownInCodePage437AndCutToTheRow) {
  const std::string long_title(200, 'x');
  struct TitleCase {
    TrackDetails details;
    std::string row;  // row 23 as UTF-8
  };
  const TitleCase cases[] = {
      // As FLAC tags give them: ARTIST and TITLE.
      {{"J\xC3\xB3ga", "Bj\xC3\xB6rk", "/music/j.flac"}, "Track  1: Björk - Jóga"},
      // A name of 200 characters: the row ends at column 80.
      {{long_title, "", ""}, "Track  1: " + std::string(70, 'x')},
      {{long_title, "The Examples", ""}, "Track  1: The Examples - " + std::string(55, 'x')},
      // Characters outside code page 437: one "?" each.
      {{"Caf\xC3\xA9 \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5", "", ""}, "Track  1: Café ? ?? ?"},
      // Control characters in a tag never reach the terminal.
      {{"Red\x1B[31m\x07\tEnd", "A\nB", ""}, "Track  1: A?B - Red?[31m??End"},
      // Malformed UTF-8.
      {{"Bad \xFF\xC3", "", ""}, "Track  1: Bad ??"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.row);
    SelectionRun selection({{4, 5}, {12, 7}, {3, 59}}, "\x1b");
    selection.run.program.track_details[1] = c.details;
    EXPECT_EQ(selection.Select(), 0);
    ASSERT_EQ(selection.shots.size(), 1u);
    EXPECT_EQ(ScreenText(selection.shots[0]), ThreeTrackScreen(c.row));
  }
}

TEST(SelectionTitles, TwoDigitTrackNumbersAfterScrolling) {
  SelectionRun selection(NumberedTracks(16), Repeat(kDown, 15) + "\r");
  for (int i = 1; i <= 16; ++i) selection.run.program.track_details[i].title = "Song " + std::to_string(i);
  EXPECT_EQ(selection.Select(), -1);
  ASSERT_EQ(selection.shots.size(), 16u);
  EXPECT_EQ(RowText(selection.shots[8], 23), "Track  9: Song 9");
  EXPECT_EQ(RowText(selection.shots[9], 23), "Track 10: Song 10");
  EXPECT_EQ(RowText(selection.shots[15], 23), "Track 16: Song 16");
  EXPECT_EQ(RowText(selection.shots[15], 4), kUpRow);
  EXPECT_EQ(RowText(selection.shots[15], 19), "        ║Track 16   16:46   Y   ║");
  // ENTER clears the screen, the title's row with it.
  EXPECT_EQ(ScreenText(selection.run.screen()), "");
}

// Track files, typed tracks: nothing known but the lengths, and the screen
// as it has always been, row 23 never written.
TEST(SelectionTitles, WithoutTitlesRow23IsNeverWritten) {
  SelectionRun selection({{4, 5}, {12, 7}, {3, 59}}, kDown + "\x1b");
  selection.run.program.track_details[2] = {"", "An Artist", "/music/02.flac"};  // an artist is no title
  EXPECT_EQ(selection.Select(), 0);
  for (const Screen& shot : selection.shots) {
    EXPECT_EQ(ScreenText(shot), ThreeTrackScreen(""));
    EXPECT_EQ(shot.cursor_row(), 5) << "the cursor stands where the screen has always left it";
  }
}

// The same titles in a terminal that shows Unicode (a UTF-8 locale, the
// batch dump) and in one that shows the code page alone.
TEST(SelectionTitles, TitlesAsTheyAreWhereUnicodeIsShownAndInCodePage437Elsewhere) {
  const std::string sun = "\xE6\x97\xA5", book = "\xE6\x9C\xAC";  // 日 本
  const std::string acute = "\xCC\x81";
  struct TitleCase {
    const char* what;
    TrackDetails details;
    std::string unicode;  // row 23 as UTF-8
    std::string cp437;
  };
  const TitleCase cases[] = {
      {"wide characters", {sun + book + " Song", "\xE5\xAE\x87\xE5\xA4\x9A\xE7\x94\xB0", ""},
       "Track  1: \xE5\xAE\x87\xE5\xA4\x9A\xE7\x94\xB0 - " + sun + book + " Song", "Track  1: ??? - ?? Song"},
      {"combining marks", {"Cafe" + acute + " Ole" + acute, "", ""}, "Track  1: Cafe" + acute + " Ole" + acute,
       "Track  1: Cafe? Ole?"},
      {"look-alikes of the code page", {"\xCE\xB2\xCE\xBC\xE2\x84\xA6", "", ""},
       "Track  1: \xCE\xB2\xCE\xBC\xE2\x84\xA6", "Track  1: \xC3\x9F\xC2\xB5\xCE\xA9"},
      {"the micro sign and the replacement character", {"5 \xC2\xB5s \xEF\xBF\xBD", "", ""},
       "Track  1: 5 \xC2\xB5s \xEF\xBF\xBD", "Track  1: 5 \xC2\xB5s ?"},
      {"control characters", {"Red\x1B[31m\x07\tEnd\xC2\x9B", "A\nB", ""}, "Track  1: A?B - Red?[31m??End?",
       "Track  1: A?B - Red?[31m??End?"},
      {"bidirectional controls and separators",
       {"\xE2\x80\xAE" "evil\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C\xE2\x80\xA8" "end\xE2\x80\xA9", "", ""},
       "Track  1: ?evil?x????end?", "Track  1: ?evil?x????end?"},
      // 35 wide characters after "Track  1: " fill the row to column 80.
      {"wide characters to the end of the row", {Repeat(sun, 36), "", ""}, "Track  1: " + Repeat(sun, 35),
       "Track  1: " + std::string(36, '?')},
      // With one column left a wide character does not fit: a blank instead.
      {"a wide character at the edge", {"x" + Repeat(sun, 35), "", ""}, "Track  1: x" + Repeat(sun, 34),
       "Track  1: x" + std::string(35, '?')},
      // Marks after the last character that fits still go with it; in the
      // code page a mark is a "?" of its own, which does not fit.
      {"a mark at the edge", {std::string(69, 'x') + "e" + acute + "z", "", ""},
       "Track  1: " + std::string(69, 'x') + "e" + acute, "Track  1: " + std::string(69, 'x') + "e"},
  };
  for (const bool unicode : {true, false}) {
    for (const TitleCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (unicode ? " in Unicode" : " in code page 437"));
      SelectionRun selection({{4, 5}, {12, 7}, {3, 59}}, kDown + "\x1b");
      selection.run.front_end.unicode = unicode;
      selection.run.program.track_details[1] = c.details;
      selection.run.program.track_details[2] = {"Two", "", ""};
      EXPECT_EQ(selection.Select(), 0);
      ASSERT_EQ(selection.shots.size(), 2u);
      const Screen& first = selection.shots[0];
      EXPECT_EQ(ScreenText(first), ThreeTrackScreen(unicode ? c.unicode : c.cp437));
      EXPECT_EQ(Foregrounds(first, 23), Runs({{'7', 80}}));
      EXPECT_EQ(Backgrounds(first, 23), Runs({{'0', 80}}));
      // The next title leaves nothing of this one behind, a wide character's
      // halves included.
      EXPECT_EQ(ScreenText(selection.shots[1]), ThreeTrackScreen("Track  2: Two"));
    }
  }
}

// Regression: the title row was drawn last, with a line end, and left the
// cursor on row 24; input that ended on the screen then wrote "Input past
// end of file" there and scrolled the heading away. The cursor and the
// colours now end where the screen without titles leaves them.
TEST(SelectionTitles, InputEndingOnTheScreenLeavesItAsWithoutTitles) {
  const std::string ended =
      SelectionScreen({kEmpty, "Input past end of file:05   Y   ║", "        ║Track  2   12:07   Y   ║",
                       "        ║Track  3    3:59   Y   ║", kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty,
                       kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty});
  SelectionRun without({{4, 5}, {12, 7}, {3, 59}}, "");
  EXPECT_EQ(without.Select(), 1);
  EXPECT_EQ(ScreenText(without.run.screen()), ended);

  for (const bool unicode : {true, false}) {
    SCOPED_TRACE(unicode ? "Unicode" : "code page 437");
    SelectionRun with({{4, 5}, {12, 7}, {3, 59}}, "");
    with.run.front_end.unicode = unicode;
    with.run.program.track_details[1] = {"\xE6\x97\xA5 Opening Night", "The Examples", ""};
    EXPECT_EQ(with.Select(), 1);
    EXPECT_EQ(ScreenText(with.run.screen()),
              ended + "\n\n" + (unicode ? "Track  1: The Examples - \xE6\x97\xA5 Opening Night"
                                        : "Track  1: The Examples - ? Opening Night"));
    ASSERT_EQ(with.shots.size(), 1u);
    EXPECT_EQ(with.shots[0].cursor_row(), without.shots[0].cursor_row());
    EXPECT_EQ(with.shots[0].cursor_column(), without.shots[0].cursor_column());
    EXPECT_EQ(with.shots[0].foreground(), without.shots[0].foreground());
    EXPECT_EQ(with.shots[0].background(), without.shots[0].background());
    for (int row = 1; row <= 22; ++row) {
      EXPECT_EQ(Foregrounds(with.run.screen(), row), Foregrounds(without.run.screen(), row)) << row;
      EXPECT_EQ(Backgrounds(with.run.screen(), row), Backgrounds(without.run.screen(), row)) << row;
    }
  }
}

// ---- Pins: with the pin keys on, 1 and 2 pin a track to a side ----

// Four tracks of NumberedTracks(4) with the given play marks, as shown.
std::string FourTrackScreen(const std::string& marks) {
  std::vector<std::string> rows = {kEmpty};
  for (int i = 1; i <= 4; ++i) {
    rows.push_back("        ║Track  " + std::to_string(i) + "    " + std::to_string(i) + ":" + std::to_string(30 + i) +
                   "   " + marks[static_cast<std::size_t>(i - 1)] + "   ║");
  }
  rows.resize(17, kEmpty);
  return SelectionScreen(rows);
}

TEST(SelectionPins, OneAndTwoPinTheHighlightedTrackAndTheSameKeyUnpinsIt) {
  // 1 on track 1; 2 on track 2; on track 3 SPACE, then 2 (marking it), then 2
  // again; on track 4 1, then 2, then SPACE.
  SelectionRun selection(NumberedTracks(4), "1" + kDown + "2" + kDown + " 22" + kDown + "12 \r");
  selection.run.program.pin_keys = true;
  EXPECT_EQ(selection.Select(), -1);
  ASSERT_EQ(selection.shots.size(), 12u);
  const std::vector<std::pair<std::size_t, std::string>> screens = {
      {0, "YYYY"}, {1, "1YYY"}, {3, "12YY"}, {5, "12NY"}, {6, "122Y"}, {7, "12YY"},
      {9, "12Y1"}, {10, "12Y2"}, {11, "12YN"},
  };
  for (const auto& [shot, marks] : screens) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(ScreenText(selection.shots[shot]), FourTrackScreen(marks));
  }
  // A pinned track is marked: bright white, on blue under the cursor.
  EXPECT_EQ(Foregrounds(selection.shots[3], 5), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(selection.shots[3], 5), Runs({{'0', 80}}));
  EXPECT_EQ(Foregrounds(selection.shots[6], 7), Runs({{'7', 9}, {'F', 23}, {'7', 48}}));
  EXPECT_EQ(Backgrounds(selection.shots[6], 7), Runs({{'0', 9}, {'1', 23}, {'0', 48}}));
  EXPECT_EQ(Foregrounds(selection.shots[11], 8), Runs({{'7', 9}, {'8', 23}, {'7', 48}}));

  const Program& program = selection.run.program;
  const ProgramState& s = program.state;
  EXPECT_EQ((std::vector<int>{s.TrackPlay[1], s.TrackPlay[2], s.TrackPlay[3], s.TrackPlay[4]}),
            (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ((std::vector<int>{program.pins[1], program.pins[2], program.pins[3], program.pins[4]}),
            (std::vector<int>{1, 2, 0, 0}));
  EXPECT_EQ(s.ListLines[1], "Track  1    1:31   1   ");
  EXPECT_EQ(s.ListLines[2], "Track  2    2:32   2   ");
  EXPECT_EQ(s.ListLines[4], "Track  4    4:34   N   ");
}

// As on the DOS screen, 1 and 2 are keys like any other without the pin keys.
TEST(SelectionPins, WithoutThePinKeysOneAndTwoFlipTheMark) {
  SelectionRun selection(NumberedTracks(4), "1" + kDown + "2" + kDown + "22\x1b");
  EXPECT_EQ(selection.Select(), 0);
  ASSERT_EQ(selection.shots.size(), 7u);
  EXPECT_EQ(ScreenText(selection.shots[1]), FourTrackScreen("NYYY"));
  EXPECT_EQ(ScreenText(selection.shots[3]), FourTrackScreen("NNYY"));
  EXPECT_EQ(ScreenText(selection.shots[5]), FourTrackScreen("NNNY"));
  EXPECT_EQ(ScreenText(selection.shots[6]), FourTrackScreen("NNYY"));
  const Program& program = selection.run.program;
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(program.pins[static_cast<std::size_t>(i)], 0) << i;
}

// Pins made before the screen (from the command line) show on entry; the
// screen keeps them, and a flip takes the pin away with the mark.
TEST(SelectionPins, PinsGivenBeforeTheScreenShowOnEntry) {
  SelectionRun selection(NumberedTracks(4), kDown + kDown + kDown + " \r");
  selection.run.program.pins[2] = 2;
  selection.run.program.pins[4] = 1;
  EXPECT_EQ(selection.Select(), -1);
  EXPECT_EQ(ScreenText(selection.shots[0]), FourTrackScreen("Y2Y1"));
  EXPECT_EQ(ScreenText(selection.shots[4]), FourTrackScreen("Y2YN"));
  EXPECT_EQ(selection.run.program.pins[2], 2);
  EXPECT_EQ(selection.run.program.pins[4], 0);
  EXPECT_EQ(selection.run.state().TrackPlay[4], 0);
}

TEST(SelectionPins, AnEmptyListHasNothingToPin) {
  SelectionRun selection({}, "12\r");
  selection.run.program.pin_keys = true;
  EXPECT_EQ(selection.Select(), -1);
  for (const Screen& shot : selection.shots) EXPECT_EQ(shot, selection.shots[0]);
  EXPECT_EQ(selection.run.program.pins[1], 0);
  EXPECT_EQ(selection.run.state().TrackPlay[1], 0);
}

// A track of 100 minutes keeps its longer row when pinned on entry; a pin
// key then rewrites it like a flip.
TEST(SelectionPins, ALongRowPinnedOnEntry) {
  SelectionRun selection({{100, 5}}, "2\x1b");
  selection.run.program.pin_keys = true;
  selection.run.program.pins[1] = 1;
  EXPECT_EQ(selection.Select(), 0);
  EXPECT_EQ(RowText(selection.shots[0], 5), "        ║Track  1   100:05   1");
  EXPECT_EQ(RowText(selection.shots[1], 5), "        ║Track  1   100:05  2");
  EXPECT_EQ(selection.run.state().ListLines[1], "Track  1   100:05  2   ");
}

}  // namespace
}  // namespace dubsort::testing
