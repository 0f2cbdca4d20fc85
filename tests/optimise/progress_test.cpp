#include "optimise/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/numbers.h"
#include "optimise/search.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using testing::PrepareSearch;
using testing::ProgressRow;
using testing::RowBytes;
using testing::TestProgram;
using testing::TrackTime;

constexpr char kCell[] = "\xB0";

// Calls the indicator as the search would for combinations 1..last.
template <typename Indicator>
void CallFor(TestProgram& t, std::int32_t last, Indicator indicator) {
  for (std::int32_t c = 1; c <= last; ++c) {
    t.state().Combination = c;
    DecodeCombination(t.program);
    indicator(t.program);
  }
}

TEST(BarProgress, ThreeTracksDrawTheWorkedTableOneCombinationAtATime) {
  TestProgram t;
  PrepareSearch(t.state(), {{1}, {2}, {3}}, 10);
  const std::vector<std::string> after = {
      ProgressRow({{2, "0%"}, {13, kCell}, {36, " 12 %"}, {77, "100%"}}),
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {36, " 25 %"}, {77, "100%"}}),
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 37 %"}, {77, "100%"}}),
      // The cell at column 40 lies under the percentage, which is drawn after it.
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 50 %"}, {77, "100%"}}),
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 62 %"}, {48, kCell}, {77, "100%"}}),
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 75 %"}, {48, kCell}, {57, kCell}, {77, "100%"}}),
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 87 %"}, {48, kCell}, {57, kCell}, {66, kCell},
           {77, "100%"}}),
      ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 100 %"}, {48, kCell}, {57, kCell}, {66, kCell},
           {75, kCell}, {77, "100%"}}),
  };
  const std::vector<std::pair<float, int>> fields = {{12, 8},  {25, 17}, {37, 26}, {50, 35},
                                                     {62, 43}, {75, 52}, {87, 61}, {100, 70}};
  for (std::int32_t c = 1; c <= 8; ++c) {
    t.state().Combination = c;
    ShowBarProgress(t.program);
    SCOPED_TRACE("combination " + std::to_string(c));
    EXPECT_EQ(RowBytes(t.screen(), 20), after[static_cast<std::size_t>(c - 1)]);
    EXPECT_EQ(t.state().Percent, fields[static_cast<std::size_t>(c - 1)].first);
    EXPECT_EQ(t.state().BarCells, fields[static_cast<std::size_t>(c - 1)].second);
    EXPECT_EQ(t.screen().cursor_row(), 21);
    EXPECT_EQ(t.screen().cursor_column(), 1);
  }
  EXPECT_EQ(t.state().PreviousPercent, 87);
  EXPECT_EQ(t.state().PreviousBarCells, 61);
}

TEST(BarProgress, SixtyFourCombinationsSkipSixCellsForGood) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(6, {1}), 10);
  CallFor(t, 64, ShowBarProgress);
  // Cells 11, 23, 34, 46, 58 and 69 (columns 16, 28, 39, 51, 63, 74) are
  // jumped over; column 39 is covered by the percentage anyway.
  std::vector<std::pair<int, std::string>> pieces = {{2, "0%"}, {77, "100%"}};
  for (int cells = 1; cells <= 70; ++cells) {
    if (cells != 11 && cells != 23 && cells != 34 && cells != 46 && cells != 58 && cells != 69) {
      pieces.push_back({cells + 5, kCell});
    }
  }
  pieces.push_back({36, " 100 %"});
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow(pieces));
}

TEST(BarProgress, TenTracksReachOnePercentAtElevenAndTheFirstCellAtFifteen) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(10, {1}), 10);
  CallFor(t, 10, ShowBarProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{2, "0%"}, {77, "100%"}}));
  CallFor(t, 11, ShowBarProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{2, "0%"}, {36, " 1 %"}, {77, "100%"}}));
  t.state().Combination = 14;
  ShowBarProgress(t.program);
  EXPECT_EQ(t.state().BarCells, 0);
  t.state().Combination = 15;
  ShowBarProgress(t.program);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{2, "0%"}, {6, kCell}, {36, " 1 %"}, {77, "100%"}}));
}

TEST(BarProgress, OneCombinationDrawsEverythingAtOnce) {
  TestProgram t;
  PrepareSearch(t.state(), {}, 0);
  CallFor(t, 1, ShowBarProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{2, "0%"}, {36, " 100 %"}, {75, kCell}, {77, "100%"}}));
}

TEST(PercentProgress, PrintsEachWholePercentOnceAtColumnOne) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(10, {1}), 10, 1);
  CallFor(t, 10, ShowPercentProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({}));
  EXPECT_EQ(t.state().PreviousPercent, 0);
  CallFor(t, 11, ShowPercentProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{1, " 1 %"}}));
  EXPECT_EQ(t.state().PreviousPercent, 1);
  CallFor(t, 1024, ShowPercentProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{1, " 100 %"}}));
  EXPECT_EQ(t.state().Percent, 100);
}

TEST(PercentProgress, OneCombinationPrintsOneHundred) {
  TestProgram t;
  PrepareSearch(t.state(), {}, 0, 1);
  CallFor(t, 1, ShowPercentProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{1, " 100 %"}}));
}

// Every percentage a search can reach, 0 to 100, in the console's number form.
TEST(PercentProgress, EveryPercentageIsPrintedAsPrintNumberPrintsIt) {
  TestProgram t;
  PrepareSearch(t.state(), {}, 0, 1);
  t.state().CombinationCount = 1 << 20;
  t.state().PreviousPercent = -1;
  for (std::int32_t percent = 0; percent <= 100; ++percent) {
    t.state().Combination = static_cast<std::int32_t>((std::int64_t{percent} * (1 << 20) + 99) / 100);
    ShowPercentProgress(t.program);
    ASSERT_EQ(t.state().Percent, percent);
    EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{1, NumberItem(static_cast<float>(percent)) + "%"}})) << percent;
  }
}

// Going from one chunk end of a search to the next in one step must leave the
// screen (cursor and all) and the fields as a call per combination leaves them:
// chunks of every length, from every start, over a row that already had text.
TEST(SkipProgress, LeavesWhatACallPerCombinationLeaves) {
  std::mt19937 random(16);
  for (int rows : {7, 8, 10, 12}) {
    for (float mode : {1.0f, 2.0f}) {
      for (int round = 0; round < 20; ++round) {
        TestProgram called;
        TestProgram skipped;
        for (TestProgram* t : {&called, &skipped}) {
          PrepareSearch(t->state(), std::vector<TrackTime>(static_cast<std::size_t>(rows), {1}), 10, mode);
          t->console.MoveCursor(20, 1);
          t->console.PrintText(std::string(79, '.'));
        }
        const std::int32_t count = called.state().CombinationCount;
        for (std::int32_t first = 1; first <= count;) {
          const std::int32_t last =
              std::min(count, first + std::uniform_int_distribution<std::int32_t>(0, count / 3)(random));
          for (std::int32_t c = first; c <= last; ++c) {
            called.state().Combination = c;
            if (mode == 1) ShowPercentProgress(called.program);
            if (mode == 2) ShowBarProgress(called.program);
          }
          if (mode == 1) SkipPercentProgress(skipped.program, last);
          if (mode == 2) SkipBarProgress(skipped.program, first, last);
          SCOPED_TRACE(std::to_string(rows) + " rows, mode " + std::to_string(mode) + ", " + std::to_string(first) +
                       ".." + std::to_string(last));
          ASSERT_EQ(skipped.screen(), called.screen()) << RowBytes(skipped.screen(), 20) << "\n"
                                                       << RowBytes(called.screen(), 20);
          ASSERT_EQ(skipped.state().Percent, called.state().Percent);
          ASSERT_EQ(skipped.state().PreviousPercent, called.state().PreviousPercent);
          ASSERT_EQ(skipped.state().BarCells, called.state().BarCells);
          ASSERT_EQ(skipped.state().PreviousBarCells, called.state().PreviousBarCells);
          first = last + 1;
        }
      }
    }
  }
}

TEST(TrackProgress, ShowsTheFlagsOfTheCombinationRowOneLeftmost) {
  TestProgram t;
  PrepareSearch(t.state(), {{1}, {2}, {3}}, 10, 3);
  CallFor(t, 5, ShowTrackProgress);  // rows 1 and 3
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{3, " 1  0  1 "}}));
  EXPECT_EQ(t.screen().cursor_row(), 21);
  EXPECT_EQ(t.screen().cursor_column(), 1);
  CallFor(t, 8, ShowTrackProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{3, " 1  1  1 "}}));
}

TEST(TrackProgress, TwentySixTracksEndInColumnEighty) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(26, {1}), 10, 3);
  t.state().Combination = (1 << 25) + 1;  // rows 1 and 26
  DecodeCombination(t.program);
  ShowTrackProgress(t.program);
  std::string digits = " 1 ";
  for (int row = 2; row <= 25; ++row) digits += " 0 ";
  digits += " 1 ";
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{3, digits}}));
  EXPECT_EQ(t.screen().cursor_row(), 21);
  EXPECT_EQ(t.screen().cursor_column(), 1);
}

// Writing only the digits that changed must leave the very screen that
// writing all of them leaves, the cursor included.
TEST(TrackProgress, LeavesTheScreenThatRedrawingEveryDigitLeaves) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(5, {1}), 10, 3);
  t.console.PrintText("text that row 20 held before");  // not on row 20: the search starts below the banner
  for (std::int32_t c : {1, 2, 3, 3, 31, 32, 17}) {
    t.state().Combination = c;
    DecodeCombination(t.program);
    ShowTrackProgress(t.program);
    Screen redrawn = t.screen();
    for (int row = 1; row <= 5; ++row) {
      redrawn.MoveCursor(20, 3 * row);
      redrawn.Write(t.state().SideOneFlags[static_cast<std::size_t>(row)] ? " 1 " : " 0 ");
      redrawn.LineEnd();
    }
    EXPECT_EQ(t.screen(), redrawn) << "combination " << c;
  }
}

TEST(TrackProgress, NoMarkedTrackPrintsNoDigitAndLeavesTheCursor) {
  TestProgram t;
  PrepareSearch(t.state(), {}, 0, 3);
  t.console.MoveCursor(5, 7);
  CallFor(t, 1, ShowTrackProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({}));
  EXPECT_EQ(t.screen().cursor_row(), 5);
  EXPECT_EQ(t.screen().cursor_column(), 7);
}

TEST(TrackProgress, MoreThanTwentySixTracksOnTheDiscGiveTheNoticeAndTheLabelsOnce) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(7, {1}), 10, 3);
  t.state().TrackCount = 27;
  t.console.PrintText("Optimising  7  tracks for a  10  minute recording... please wait");
  t.console.PrintText("");
  CallFor(t, 128, ShowTrackProgress);
  EXPECT_EQ(testing::ScreenText(t.screen()),
            "Optimising  7  tracks for a  10  minute recording... please wait\n"
            "\n"
            "\n"
            "Can't use alternate display--Too many tracks.\n" +
                std::string(15, '\n') + " 0%" + std::string(73, ' ') + "100%");
  EXPECT_EQ(t.state().Percent, 0);
  EXPECT_EQ(t.state().BarCells, 0);
}

TEST(TrackProgress, FewCombinationsWithTooManyTracksDrawTheFirstBarOnce) {
  TestProgram t;
  PrepareSearch(t.state(), {{1}, {2}}, 10, 3);
  t.state().TrackCount = 30;
  CallFor(t, 4, ShowTrackProgress);
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow({{2, "0%"}, {22, kCell}, {36, " 25 %"}, {77, "100%"}}));
}

}  // namespace
}  // namespace dubsort
