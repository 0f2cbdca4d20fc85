/*
 * Checks the one-side search on small hand-made track tables and on a few large ones, and the step
 * that turns a combination number into row flags. Several tests set up two programs alike, run the
 * search in one and the literal search in the other, and compare the state they leave; others
 * state the expected winner, screen or flags outright. A test first fills the state with
 * PrepareSearch, then overrides single fields, then calls RunStep, which gives -1 when the search
 * returns and 0 when ESC ends the program. Keys are handed over before the run, so the combination
 * that takes each one is known in advance.
 */
#include "optimise/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/literal_search.h"
#include "support/screen_text.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using testing::Cp437TextToUtf8;
using testing::ExpectSameSearchState;
using testing::LiteralSearchSideOne;
using testing::PrepareSearch;
using testing::ProgressRow;
using testing::RowBytes;
using testing::ScreenText;
using testing::TestProgram;
using testing::TrackTime;

// One bar cell as a raw code page 437 byte, the form a screen row holds before any conversion to
// UTF-8.
constexpr char kCell[] = "\xB0";

// Such a row as ScreenText shows it.
std::string RowText(std::string row) {
  // On a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // row is erased.
  row.erase(row.find_last_not_of(' ') + 1);
  return Cp437TextToUtf8(row);
}


// With no row, combination 1 is the empty set: on a side above 0 it is
// accepted with the whole side to spare, on a side of 0 or less it is not.
TEST(SearchSideOne, NoRowsTryTheEmptySetOnce) {
  // The start values are combination 0 and shortfall 999999, so seeing them afterwards means
  // nothing was accepted. Half a minute is a side of 30 s, and the empty set leaves all 30 to
  // spare.
  for (const auto& [tape_minutes, combination, shortfall] :
       std::vector<std::tuple<float, std::int32_t, float>>{{0, 0, 999999}, {-2, 0, 999999}, {0.5, 1, 30}}) {
    TestProgram t;
    PrepareSearch(t.state(), {}, tape_minutes);
    ASSERT_EQ(t.RunStep(SearchSideOne), -1);
    EXPECT_EQ(t.state().BestCombination, combination) << tape_minutes;
    EXPECT_EQ(t.state().BestShortfall, shortfall) << tape_minutes;
    // No rows still means 2^0 = 1 combination, hence one poll.
    EXPECT_EQ(t.front_end.polls(), 1u);
  }
}

TEST(SearchSideOne, ClearsTheScreenAndLeavesStateAsTheLiteralSearch) {
  // The fourth track has length 0, so each set without it ties with the same set plus that row,
  // and the lower number has to win.
  const std::vector<TrackTime> tracks = {{4, 5, 50}, {3, 59, 80}, {10, 0, 0}, {0, 0, 0}, {7, 7, 7}};
  for (float mode : {0.0f, 1.0f, 2.0f, 3.0f, 2.5f}) {
    TestProgram product;
    TestProgram literal;
    PrepareSearch(product.state(), tracks, 12, mode);
    PrepareSearch(literal.state(), tracks, 12, mode);
    // Without something on the screen beforehand, the check for an empty screen below would pass
    // even if the search cleared nothing.
    product.console.PrintText("Optimising ...");
    ASSERT_EQ(product.RunStep(SearchSideOne), -1);
    ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), -1);
    SCOPED_TRACE(mode);
    ExpectSameSearchState(product.state(), literal.state());
    EXPECT_EQ(ScreenText(product.screen()), "");
    EXPECT_EQ(product.screen().cursor_row(), 1);
    EXPECT_EQ(product.screen().cursor_column(), 1);
  }
}

// ESC typed ahead after k other keys: each poll takes one key, so the search
// cancels at combination k + 1 with row 20 as combination k left it.
TEST(SearchSideOne, EscTypedAheadCancelsAtItsCombination) {
  const std::vector<TrackTime> tracks = {{4, 5, 50}, {3, 59, 80}, {10, 0, 0}};
  for (float mode : {1.0f, 2.0f, 3.0f}) {
    // Three rows make 8 combinations, so k = 7 puts the ESC on the very last one, the latest point
    // at which it can still cancel.
    for (std::int32_t k = 0; k <= 7; ++k) {
      const std::string keys = std::string(static_cast<std::size_t>(k), 'x') + "\x1b";
      TestProgram product(keys);
      TestProgram literal(keys);
      PrepareSearch(product.state(), tracks, 10, mode);
      PrepareSearch(literal.state(), tracks, 10, mode);
      SCOPED_TRACE("mode " + std::to_string(mode) + ", k " + std::to_string(k));
      ASSERT_EQ(product.RunStep(SearchSideOne), 0);
      ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), 0);
      EXPECT_EQ(product.front_end.polls(), static_cast<std::size_t>(k + 1));
      EXPECT_EQ(product.state().Combination, k + 1);
      EXPECT_EQ(product.screen(), literal.screen());
      ExpectSameSearchState(product.state(), literal.state());
    }
  }
}

// Three of 8 combinations are done when ESC is taken. The percentage is 300 / 8 = 37.5, cut to 37.
// The bar is 70 x k / 8 cut to whole cells, so 8, 17 and 26 for k = 1, 2 and 3, and cell c stands
// in column c + 5: columns 13, 22 and 31.
TEST(SearchSideOne, EscAfterThreeKeysShowsTheBarOfCombinationThree) {
  TestProgram t("x x\x1b");
  PrepareSearch(t.state(), {{4, 5, 50}, {3, 59, 80}, {10, 0, 0}}, 10);
  t.console.PrintText("Optimising  3  tracks for a  10  minute recording... please wait");
  t.console.PrintText("");
  ASSERT_EQ(t.RunStep(SearchSideOne), 0);
  EXPECT_EQ(t.state().Combination, 4);
  EXPECT_EQ(ScreenText(t.screen()),
            "Optimising  3  tracks for a  10  minute recording... please wait" + std::string(19, '\n') +
                RowText(ProgressRow({{2, "0%"}, {13, kCell}, {22, kCell}, {31, kCell}, {36, " 37 %"}, {77, "100%"}})) +
                "\n"
                "\n"
                "Cancelled: Program was aborted by the user.");
}

TEST(SearchSideOne, EscAfterSixtyThreeKeysShowsTheGapsOfSixtyFourCombinations) {
  TestProgram t(std::string(63, ' ') + "\x1b");
  PrepareSearch(t.state(), std::vector<TrackTime>(6, {1}), 10);
  ASSERT_EQ(t.RunStep(SearchSideOne), 0);
  std::vector<std::pair<int, std::string>> pieces = {{2, "0%"}, {77, "100%"}};
  // Each combination k draws the single cell 70 x k / 64, cut down. As the step is a little over
  // one cell, some are jumped: k = 10 gives 10 and k = 11 gives 12, so cell 11 stays blank, and
  // likewise 23, 34, 46 and 58.
  for (int cells = 1; cells <= 68; ++cells) {  // combination 63 has 68 cells
    if (cells != 11 && cells != 23 && cells != 34 && cells != 46 && cells != 58) pieces.push_back({cells + 5, kCell});
  }
  // Added after the cells because columns 36 to 40 are also the places of cells 31 to 35, where
  // the percentage has to show.
  pieces.push_back({36, " 98 %"});
  EXPECT_EQ(RowBytes(t.screen(), 20), ProgressRow(pieces));
}

TEST(SearchSideOne, KeysOtherThanEscAreSwallowedOnePerCombination) {
  const std::vector<TrackTime> tracks = {{4, 5, 50}, {3, 59, 80}, {10, 0, 0}, {1, 2, 3}};
  // Four rows make 16 combinations, so the counts lie below, at and above the number of polls.
  // With 40 keys, 16 are taken and 24 are still waiting afterwards.
  for (std::size_t k : {1u, 5u, 15u, 16u, 17u, 40u}) {
    TestProgram product(std::string(k, 'q'));
    TestProgram literal(std::string(k, 'q'));
    PrepareSearch(product.state(), tracks, 11);
    PrepareSearch(literal.state(), tracks, 11);
    ASSERT_EQ(product.RunStep(SearchSideOne), -1);
    ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), -1);
    ExpectSameSearchState(product.state(), literal.state());
    EXPECT_EQ(product.front_end.keys_waiting(), k > 16 ? k - 16 : 0) << k;
  }
}

// Mode 3 on a disc of 27 tracks: the notice and the two labels at combination
// 1, and nothing after that however long the search runs.
TEST(SearchSideOne, ModeThreeWithTwentySevenTracksShowsOnlyTheNotice) {
  std::vector<TrackTime> tracks;
  for (int i = 0; i < 27; ++i) tracks.push_back({static_cast<float>(i % 5), static_cast<float>(7 * i % 60), 50});
  TestProgram t;
  PrepareSearch(t.state(), tracks, 40, 3);
  t.console.PrintText("Optimising  27  tracks for a  40  minute recording... please wait");
  t.console.PrintText("");
  // The screen as the last poll sees it, a quarter of the search before the end.
  Screen before_clear;
  // Keeps a copy of the screen at each poll, the newest replacing the one before. This is needed
  // because the search clears the screen before it returns, so the notice can't be read
  // afterwards.
  struct Capture : FrontEnd {
    Screen* seen;
    std::string PollKey(const Screen& screen) override {
      *seen = screen;
      // An empty string means that no key is waiting, so the search runs to its end.
      return {};
    }
    std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
    int Finish(const Screen&, int) override { return 0; }
  } capture;
  capture.seen = &before_clear;
  Console console(capture);
  // The program works on its own copy of the state, so the results are read from program.state and
  // not from t.
  Program program{t.state(), console, t.files, {}};
  console.screen() = t.screen();
  SearchSideOne(program);
  EXPECT_EQ(ScreenText(before_clear),
            "Optimising  27  tracks for a  40  minute recording... please wait\n"
            "\n"
            "\n"
            "Can't use alternate display--Too many tracks.\n" +
                std::string(15, '\n') + " 0%" + std::string(73, ' ') + "100%");
  EXPECT_EQ(program.state.Percent, 0);
  EXPECT_EQ(program.state.BarCells, 0);
  // When it returns, the search has put the winner's number in Combination, the field that
  // DecodeCombination reads.
  EXPECT_EQ(program.state.Combination, program.state.BestCombination);
}

// Regression: each of these once went wrong in a fast search that worked in
// whole hundredths instead of trying each combination's rounded seconds.
TEST(SearchSideOne, RoundedSecondsDecideAcceptanceAndTies) {
  struct Case {
    const char* what;
    std::vector<TrackTime> tracks;
    float tape_seconds;
    std::int32_t combination;
    float shortfall;
  };
  // Row one is the lowest binary digit, so combination 2 is the second track alone and 3 is both.
  // In the 1000001 s case, sets 1 and 2 leave 1000000 and 999999, neither below the start value;
  // only set 3, with 3 s of music, leaves 999998 and is accepted.
  const std::vector<Case> cases = {
      {"1348.55 and 1349.45 both round to 1349: the lower combination wins, not the larger total",
       {{22, 28, 55}, {22, 29, 45}}, 1350, 1, 1},
      {"1350.40 rounds to 1350, below a side of 1350.25", {{22, 30, 40}}, 1350.25f, 1, 0.25f},
      {"1350.50 rounds to 1350 (even), below a side of 1350.25", {{22, 30, 50}}, 1350.25f, 1, 0.25f},
      {"1351.50 rounds to 1352 (even), not below a side of 1351.75", {{22, 31, 50}, {1}}, 1351.75f, 2, 1291.75f},
      {"1351.49 rounds to 1351, below a side of 1351.75", {{22, 31, 49}}, 1351.75f, 1, 0.75f},
      {"9:59.60 rounds to 600, not below 600", {{9, 59, 60}, {9, 59, 49}}, 600, 2, 1},
      {"shortfalls of 999999 or more are never accepted", {{0, 1}, {0, 2}}, 1000001, 3, 999998},
      {"tracks of length 0 make many equal totals; the first wins", {{0}, {0}, {5}, {0}}, 60, 1, 60},
  };
  for (const Case& c : cases) {
    TestProgram product;
    TestProgram literal;
    PrepareSearch(product.state(), c.tracks, 0);
    PrepareSearch(literal.state(), c.tracks, 0);
    // Set after PrepareSearch, which derives the side from minutes and would overwrite it. Writing
    // the seconds directly gives sides such as 1350.25 exactly.
    product.state().TapeSeconds = literal.state().TapeSeconds = c.tape_seconds;
    ASSERT_EQ(product.RunStep(SearchSideOne), -1);
    ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), -1);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(product.state().BestCombination, c.combination);
    EXPECT_EQ(product.state().BestShortfall, c.shortfall);
    ExpectSameSearchState(product.state(), literal.state());
  }
}

// Typed tracks of up to 32767 minutes: 26 of them sum to more than 2^32
// hundredths, so the totals of whole combinations no longer fit in 32 bits.
// Each side: a third, a half and three quarters of them.
TEST(SearchSideOne, TotalsBeyondThirtyTwoBitsGiveTheWinnerInOrder) {
  std::vector<TrackTime> tracks;
  for (int i = 0; i < 26; ++i) {
    tracks.push_back({static_cast<float>(30000 + 97 * i), static_cast<float>(i * 7 % 60), 50});
  }
  double all_seconds = 0;
  for (const TrackTime& t : tracks) all_seconds += t.minutes * 60.0 + t.seconds + 0.5;
  // Guards the premise of the test: the minutes add up to 811525, about 4.87 x 10^9 hundredths,
  // against 2^32 = 4294967296. Shorter tracks would let the test pass without reaching the case it
  // is for.
  ASSERT_GT(all_seconds * 100, 4294967296.0);
  for (const double share : {1.0 / 3, 0.5, 0.75}) {
    TestProgram t;
    PrepareSearch(t.state(), tracks, 0);
    t.state().TapeSeconds = static_cast<float>(std::floor(all_seconds * share));
    ASSERT_EQ(t.RunStep(SearchSideOne), -1);
    SCOPED_TRACE("side " + std::to_string(t.state().TapeSeconds));
    EXPECT_EQ(testing::EnumerateInOrder([&] {
                ProgramState fresh;
                PrepareSearch(fresh, tracks, 0);
                // Takes the side already stored as a float, not the double it came from. Above
                // 2^24 a float can't hold every whole second, so the two searches could otherwise
                // be given different sides.
                fresh.TapeSeconds = t.state().TapeSeconds;
                return fresh;
              }()),
              (testing::SearchOutcome{t.state().BestCombination, t.state().BestShortfall}));
    // Rules out the two agreeing merely because neither accepted anything.
    EXPECT_NE(t.state().BestCombination, 0);
  }
}

TEST(DecodeCombination, GivesTheBinaryDigitsRowOneLowest) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(4, {1}), 10);
  // The rows start at 1 so that a digit of 0 must really be written, and the 7 in entry 0, which
  // belongs to no row, shows whether that entry is left alone.
  t.state().SideOneFlags = {7, 1, 1, 1, 1};
  const std::vector<std::pair<std::int32_t, std::vector<std::int16_t>>> cases = {
      {0, {7, 0, 0, 0, 0}},  {1, {7, 1, 0, 0, 0}},  {2, {7, 0, 1, 0, 0}},  {5, {7, 1, 0, 1, 0}},
      {8, {7, 0, 0, 0, 1}},  {15, {7, 1, 1, 1, 1}}, {16, {7, 1, 1, 1, 1}},  // 2^n: every row, entry 0 untouched
  };
  for (const auto& [combination, flags] : cases) {
    t.state().Combination = combination;
    DecodeCombination(t.program);
    EXPECT_EQ(t.state().SideOneFlags, flags) << combination;
  }
}

TEST(DecodeCombination, ThirtyRowsAboveTwoToTheTwentyFourAreExact) {
  TestProgram t;
  PrepareSearch(t.state(), std::vector<TrackTime>(30, {1}), 10);
  // Digits 29, 24 and 0 stand for rows 30, 25 and 1. The number needs 30 significant bits and a
  // float has 24, so decoding in single precision would lose the final 1 and with it row 1.
  t.state().Combination = (1 << 29) + (1 << 24) + 1;
  DecodeCombination(t.program);
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(t.state().SideOneFlags[static_cast<std::size_t>(row)], row == 1 || row == 25 || row == 30 ? 1 : 0)
        << row;
  }
}

}  // namespace
}  // namespace dubsort
