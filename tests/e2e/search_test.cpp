// Piped runs of the real binary through the search to the report or to the
// cancellation: typed tracks, keys typed ahead after the selection's ENTER,
// and a whole 30-track run checked against the in-order enumerator.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "e2e/batch_run.h"
#include "optimise/search.h"
#include "report/report.h"
#include "support/literal_search.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using e2e::RunBatch;
using e2e::RunResult;

// The answers that bring a run to the search: no CD drive, the tape minutes,
// the typed tracks, the empty line that ends the entry, ENTER on the
// selection screen; `after` is typed ahead of the search.
std::string TypedRun(const std::string& tape_minutes, const std::vector<std::string>& tracks,
                     const std::string& after = {}) {
  std::string input = "0\r" + tape_minutes + "\r";
  for (const std::string& track : tracks) input += track + "\r";
  return input + "\r\r" + after;
}

const std::string kThreeTracks = "Total time 18 : 5 : 50\n\nOptimising 3 tracks for a 10 minute recording... please wait\n";

TEST(SearchBatch, ThreeTypedTracksOnTenMinutesGiveTheReport) {
  const RunResult run = RunBatch(TypedRun("10", {"4:05", "3:59", "10:00"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            testing::kReportOfTenMinutes + "\n");
}

// Each poll of the search takes one key typed ahead, so ESC after k other
// keys cancels at combination k + 1, with the bar as combination k left it.
TEST(SearchBatch, EscAfterTwoKeysCancelsAtCombinationThree) {
  const RunResult run = RunBatch(TypedRun("10", {"4:05", "3:59", "10:00"}, "xx\x1b"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kThreeTracks + std::string(16, '\n') +
                         " 0%         \xE2\x96\x91        \xE2\x96\x91              25 %" + std::string(36, ' ') +
                         "100%\n"
                         "\n"
                         "Cancelled: Program was aborted by the user.\n");
}

TEST(SearchBatch, EscAfterFourKeysCancelsAtCombinationFive) {
  // x, space, x, space: four keys; the cell of combination 4 (column 40) lies
  // under its percentage.
  const RunResult run = RunBatch(TypedRun("10", {"4:05", "3:59", "10:00"}, "x x \x1b"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kThreeTracks + std::string(16, '\n') +
                         " 0%         \xE2\x96\x91        \xE2\x96\x91        \xE2\x96\x91     50 %" +
                         std::string(36, ' ') +
                         "100%\n"
                         "\n"
                         "Cancelled: Program was aborted by the user.\n");
}

TEST(SearchBatch, EscAfterTheLastCombinationIsNeverPolled) {
  const RunResult run = RunBatch(TypedRun("10", {"4:05", "3:59", "10:00"}, "12345678\x1b"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Total running time    8:05"), std::string::npos) << run.out;
}

TEST(SearchBatch, NothingFitsLeavesSideOneEmptyWithTheWarning) {
  const RunResult run = RunBatch(TypedRun("1", {"2:00", "3:00"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, testing::ReportWithSideOneEmpty(" 1  2", "    5:01") + "\n");
}

TEST(SearchBatch, HundredMinutesOnSideTwo) {
  // 55:00.50 rounds to 3300 s and fills a 60-minute side best; the rest is
  // 160 minutes.
  const RunResult run = RunBatch(TypedRun("60", {"50:00", "50:00", "55:00", "60:00"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 3\n"
            "Total running time   55:00\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 1  2  4\n"
            "Total running time   %160:01\n"
            "\n" +
            testing::kShortageWarning + "\n");
}

// On a side of 22.5 minutes (1350 s), 22:50 on side two does not fit and
// gets the warning; 22:29 fits. (22:29.50 rounds to 1350 s, not below the
// side, so it is not taken for side one either.)
TEST(SearchBatch, SideTwoLongerThanAFractionalSideGetsTheWarning) {
  const std::string side_one =
      "\n"
      "      TRACKS: SIDE ONE\n"
      " 1\n"
      "Total running time    1:00\n"
      "\n"
      "      TRACKS: SIDE TWO\n"
      " 2\n";
  const RunResult too_long = RunBatch(TypedRun("22.5", {"1:00", "22:50"}));
  EXPECT_EQ(too_long.status, 0);
  EXPECT_EQ(too_long.out, side_one +
                              "Total running time   22:50\n"
                              "\n" +
                              testing::kShortageWarning + "\n");
  const RunResult fits = RunBatch(TypedRun("22.5", {"1:00", "22:29"}));
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(fits.out, side_one + "Total running time   22:29\n");
}

// A whole run of 30 typed tracks: the report shows the winner that visiting
// every combination in order gives.
TEST(SearchBatch, ThirtyTracksGiveTheInOrderWinner) {
  std::mt19937 random(11);
  std::vector<std::string> lines;
  std::vector<testing::TrackTime> tracks;
  for (int i = 0; i < 30; ++i) {
    const int minutes = std::uniform_int_distribution<int>(1, 7)(random);
    const int seconds = std::uniform_int_distribution<int>(0, 59)(random);
    char line[16];
    std::snprintf(line, sizeof line, "%d:%02d", minutes, seconds);
    lines.push_back(line);
    tracks.push_back({static_cast<float>(minutes), static_cast<float>(seconds), 50});
  }
  const RunResult run = RunBatch(TypedRun("45", lines));
  EXPECT_EQ(run.status, 0);

  testing::TestProgram expected;
  testing::PrepareSearch(expected.state(), tracks, 45);
  const testing::SearchOutcome winner = testing::EnumerateInOrder(expected.state());
  expected.state().Combination = winner.best_combination;
  DecodeCombination(expected.program);
  ASSERT_EQ(expected.RunStep(PrintSideReport), 0);
  EXPECT_EQ(run.out, testing::ScreenText(expected.screen()) + "\n");
}

}  // namespace
}  // namespace dubsort
