#include "report/report.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/expected_screens.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using testing::Backgrounds;
using testing::Foregrounds;
using testing::PrepareSearch;
using testing::ScreenText;
using testing::TestProgram;
using testing::TrackTime;

// The report as the search leaves things: the screen cleared and the
// winner's flags in SideOneFlags.
int Report(TestProgram& t, const std::vector<std::int16_t>& side_one_flags) {
  t.state().SideOneFlags = side_one_flags;
  t.console.ClearScreen();
  return t.RunStep(PrintSideReport);
}

TEST(PrintSideReport, ListsBothSidesAndWarnsWhenSideTwoRunsOver) {
  TestProgram t;
  PrepareSearch(t.state(), {{4, 5, 20, 1}, {3, 59, 50, 2}, {10, 0, 0, 4}, {6, 30, 0, 7}, {8, 1, 0, 9}}, 15);
  EXPECT_EQ(Report(t, {0, 1, 1, 0, 1, 0}), 0);
  EXPECT_EQ(ScreenText(t.screen()),
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1  2  7\n"
            "Total running time   14:34\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 4  9\n"
            "Total running time   18:01\n"
            "\n" +
            testing::kShortageWarning);
  // Only the 29 cells of each title are on blue (9), in light grey.
  const std::string title_background = std::string(29, '9') + std::string(51, '0');
  EXPECT_EQ(Backgrounds(t.screen(), 2), title_background);
  EXPECT_EQ(Backgrounds(t.screen(), 6), title_background);
  EXPECT_EQ(Foregrounds(t.screen(), 2), std::string(80, '7'));
  for (int row : {1, 3, 4, 5, 7, 8, 9, 10, 11, 12}) EXPECT_EQ(Backgrounds(t.screen(), row), std::string(80, '0')) << row;
  EXPECT_EQ(t.screen().foreground(), 7);
  EXPECT_EQ(t.screen().background(), 0);
  // Side two's sum, normalised, is what RunningTotal holds at the end.
  EXPECT_EQ(t.state().RunningTotal.minutes, 18);
  EXPECT_EQ(t.state().NormalSeconds, 1);
}

TEST(PrintSideReport, EmptySideOneShowsAnEmptyLineAndNoTime) {
  TestProgram t;
  PrepareSearch(t.state(), {{12, 0, 50, 3}, {14, 2, 50, 5}}, 10);
  EXPECT_EQ(Report(t, {0, 0, 0}), 0);
  EXPECT_EQ(ScreenText(t.screen()), testing::ReportWithSideOneEmpty(" 3  5", "   26:03"));
}

TEST(PrintSideReport, HundredMinutesOrMoreAreWrittenInFullAfterAPercentSign) {
  TestProgram t;
  PrepareSearch(t.state(), {{99, 59, 150, 1}, {5, 4, 0, 2}, {60, 0, 0, 3}, {40, 9, 0, 4}}, 200);
  EXPECT_EQ(Report(t, {0, 1, 0, 1, 1}), 0);
  EXPECT_EQ(ScreenText(t.screen()),
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1  3  4\n"
            "Total running time   %200:09\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 2\n"
            "Total running time    5:04");
}

TEST(PrintSideReport, ThirtyTracksOnOneSideWrapWithoutSplittingANumber) {
  std::vector<TrackTime> tracks;
  for (int i = 1; i <= 30; ++i) tracks.push_back({1, 0, 0, static_cast<float>(i)});
  TestProgram t;
  PrepareSearch(t.state(), tracks, 40);
  EXPECT_EQ(Report(t, std::vector<std::int16_t>(31, 0)), 0);
  EXPECT_EQ(ScreenText(t.screen()),
            "\n"
            "      TRACKS: SIDE ONE\n"
            "\n"
            "Total running time    0:00\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 1  2  3  4  5  6  7  8  9  10  11  12  13  14  15  16  17  18  19  20  21  22\n"
            " 23  24  25  26  27  28  29  30\n"
            "Total running time   30:00");
}

// The warning compares side two's whole minutes and seconds with the side;
// the hundredths take no part. For whole-minute sides this is comparing the
// whole minutes, and then the seconds when the minutes are equal; on a side
// with a fraction of a minute, 22:50 does not fit 22.5 minutes.
TEST(PrintSideReport, ShortageWarningWhenSideTwoIsLongerThanTheSide) {
  const std::vector<std::tuple<float, TrackTime, bool>> cases = {
      {30, {30, 0, 99}, false},  // exactly the side, whatever the hundredths
      {30, {30, 1, 0}, true},
      {30, {29, 59, 99}, false},
      {30, {31, 0, 0}, true},
      {15, {18, 1, 0}, true},
      {22.5, {22, 50, 0}, true},   // longer than 22:30
      {22.5, {22, 30, 99}, false},  // exactly 22:30
      {22.5, {22, 31, 0}, true},
      {22.5, {22, 29, 50}, false},
      {22.5, {23, 0, 0}, true},
      {0, {0, 0, 0}, false},
      {-1, {0, 0, 0}, true},
  };
  for (const auto& [tape_minutes, side_two, warned] : cases) {
    TestProgram t;
    PrepareSearch(t.state(), {side_two}, tape_minutes);
    EXPECT_EQ(Report(t, {0, 0}), 0);
    const std::string text = ScreenText(t.screen());
    const bool shown = text.find("There is not enough tape to record all SIDE TWO tracks.") != std::string::npos;
    EXPECT_EQ(shown, warned) << tape_minutes << " minutes, " << side_two.minutes << ":" << side_two.seconds << "."
                             << side_two.hundredths;
  }
}

TEST(PrintSideReport, SecondsBelowTenGetALeadingZero) {
  TestProgram t;
  PrepareSearch(t.state(), {{8, 3, 60, 1}, {0, 0, 0, 2}}, 10);
  EXPECT_EQ(Report(t, {0, 1, 1}), 0);
  EXPECT_EQ(testing::RowText(t.screen(), 4), "Total running time    8:03");  // hundredths are not rounded
  EXPECT_EQ(testing::RowText(t.screen(), 8), "Total running time    0:00");
}

}  // namespace
// ---- A plan of both sides ----

// The sides as the planner of both sides leaves them: each row's side, the
// left out ones in a block of their own in the same form, and what the run
// adds after the report (a plan cut short, the shortest tape).
TEST(PrintSideReport, TracksLeftOutFollowInABlockOfTheirOwn) {
  TestProgram t;
  PrepareSearch(t.state(), {{4, 5, 20, 1}, {3, 59, 50, 2}, {10, 0, 0, 4}, {6, 30, 0, 7}, {8, 1, 0, 9}}, 15);
  t.program.row_sides = {Side::kOne, Side::kTwo, Side::kNone, Side::kOne, Side::kNone};
  t.program.plan_cut_short = true;
  t.program.shortest_tape = "C90";
  EXPECT_EQ(Report(t, {0, 1, 0, 0, 1, 0}), 0);
  EXPECT_EQ(ScreenText(t.screen()),
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1  7\n"
            "Total running time   10:35\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 2\n"
            "Total running time    3:59\n"
            "\n"
            "      TRACKS: LEFT OUT\n"
            " 4  9\n"
            "Total running time   18:01\n"
            "\n"
            "Best found in 2 s; a better plan may exist\n"
            "\n"
            "Shortest tape for all 5 marked tracks: C90");
  EXPECT_EQ(Backgrounds(t.screen(), 10), std::string(29, '9') + std::string(51, '0'));
}

TEST(PrintSideReport, NoTapeHoldsThemAll) {
  TestProgram t;
  PrepareSearch(t.state(), {{40, 0, 0, 1}, {50, 0, 0, 2}}, 45);
  t.program.shortest_tape = "";
  EXPECT_EQ(Report(t, {0, 1, 0}), 0);
  EXPECT_TRUE(ScreenText(t.screen()).ends_with("\n\nNo tape up to C120 holds all 2 marked tracks")) << ScreenText(t.screen());
}

// A side's running time counts its leader and the gaps between its tracks:
// 4:05.20 + 3:59.50 + 10 s of leader + one gap of 4 s.
TEST(PrintSideReport, ASidesTimeCountsItsLeaderAndGaps) {
  TestProgram t;
  PrepareSearch(t.state(), {{4, 5, 20, 1}, {3, 59, 50, 2}, {10, 0, 0, 4}}, 15);
  t.program.tape = {1000, 400};
  EXPECT_EQ(Report(t, {0, 1, 1, 0}), 0);
  EXPECT_EQ(ScreenText(t.screen()),
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1  2\n"
            "Total running time    8:18\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 4\n"
            "Total running time   10:10");
}

}  // namespace dubsort
