#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "program/time_arithmetic.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

struct RawSum {
  float minutes, seconds, hundredths;
  std::int32_t side_one_seconds;
  float normal_minutes;
  std::int16_t normal_seconds;
  float normal_hundredths;
};

class TimeArithmetic : public ::testing::TestWithParam<RawSum> {};

TEST_P(TimeArithmetic, SecondsAndNormalisedTime) {
  const RawSum& c = GetParam();
  TestProgram run;
  ProgramState& s = run.state();
  s.RunningTotal = {c.minutes, c.seconds, c.hundredths};
  ComputeSideOneSeconds(run.program);
  EXPECT_EQ(s.SideOneSeconds, c.side_one_seconds);
  NormaliseTotal(run.program);
  EXPECT_EQ(s.RunningTotal.minutes, c.normal_minutes);
  EXPECT_EQ(s.NormalSeconds, c.normal_seconds);
  EXPECT_EQ(s.NormalHundredths, c.normal_hundredths);
  // The hundredths stay as summed.
  EXPECT_EQ(s.RunningTotal.hundredths, c.hundredths);
}

INSTANTIATE_TEST_SUITE_P(RawSums, TimeArithmetic, ::testing::Values(
    RawSum{4, 4, 50, 244, 4, 4, 50},     // 244.5: half to even
    RawSum{4, 5, 50, 246, 4, 5, 50},     // 245.5: half to even
    RawSum{0, 0, 250, 2, 0, 2, 50},      // 2.5: half to even
    RawSum{0, 59, 100, 60, 1, 0, 0},     // the carry out of the hundredths completes a minute
    RawSum{7, 64, 130, 485, 8, 5, 30},
    RawSum{0, 0, 0, 0, 0, 0, 0},
    RawSum{17, 64, 130, 1085, 18, 5, 30},  // worked example: 1085.3
    RawSum{0, 0, 100, 1, 0, 1, 0},       // exactly one second of hundredths
    RawSum{0, 0, 99, 1, 0, 0, 99},       // 0.99 rounds up; the display is not rounded
    RawSum{0, 0, 49, 0, 0, 0, 49},
    RawSum{0, 0, 51, 1, 0, 0, 51},
    RawSum{0, 0, 150, 2, 0, 1, 50},      // 1.5: half to even
    RawSum{0, 120, 0, 120, 2, 0, 0},
    RawSum{30, 1770, 2970, 3600, 59, 59, 70},              // 30 tracks of 1:59.99
    RawSum{983010, 1770, 2970, 58982400, 983039, 59, 70}));  // 30 tracks of 32767:59.99

TEST(NormaliseTotal, CarriesIntoTheSumsAndLeavesSecondsAndHundredthsUnreduced) {
  TestProgram run;
  ProgramState& s = run.state();
  s.RunningTotal = {17, 64, 130};
  NormaliseTotal(run.program);
  EXPECT_EQ(s.HundredthsCarry, 1);
  EXPECT_EQ(s.SecondsCarry, 1);
  EXPECT_EQ(s.RunningTotal.minutes, 18);
  EXPECT_EQ(s.RunningTotal.seconds, 65);
  EXPECT_EQ(s.RunningTotal.hundredths, 130);
  EXPECT_EQ(s.NormalSeconds, 5);
  EXPECT_EQ(s.NormalHundredths, 30);
}

TEST(NormaliseTotal, ASecondCallOnTheSameSumCountsTheCarriesAgain) {
  TestProgram run;
  ProgramState& s = run.state();
  s.RunningTotal = {0, 59, 100};
  NormaliseTotal(run.program);
  NormaliseTotal(run.program);
  EXPECT_EQ(s.RunningTotal.seconds, 61);
  EXPECT_EQ(s.RunningTotal.minutes, 2);
  EXPECT_EQ(s.NormalSeconds, 1);
}

TEST(ComputeSideOneSeconds, ReadsTheRawSumOnly) {
  TestProgram run;
  ProgramState& s = run.state();
  s.RunningTotal = {1, 0, 0};
  s.NormalSeconds = 30;
  s.NormalHundredths = 50;
  ComputeSideOneSeconds(run.program);
  EXPECT_EQ(s.SideOneSeconds, 60);
}

// The tape's leader and gaps join the hundredths before the one rounding.
TEST(ComputeSideOneSeconds, AddsTheTapeBeforeRounding) {
  struct Case {
    TimeTriple sum;
    std::int64_t extra;
    std::int32_t seconds;
  };
  for (const Case& c : std::vector<Case>{
           {{4, 4, 0}, 50, 244},      // 244.5: half to even
           {{4, 4, 0}, 51, 245},
           {{4, 5, 0}, 50, 246},      // 245.5: half to even
           {{0, 0, 0}, 500, 5},       // a leader alone
           {{7, 64, 130}, 1300, 498},  // 485.3 and 13 s of leader and gaps
       }) {
    TestProgram run;
    run.state().RunningTotal = c.sum;
    ComputeSideOneSeconds(run.program, c.extra);
    EXPECT_EQ(run.state().SideOneSeconds, c.seconds) << c.extra;
  }
}

// ---- The fit test ----

struct FitCase {
  float tape_minutes;
  float minutes, seconds, hundredths;  // raw sum, normalised before the test
  bool fits;
};

class MarkedTracksFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(MarkedTracksFitTest, StrictlyShorterThanTheSide) {
  const FitCase& c = GetParam();
  TestProgram run;
  ProgramState& s = run.state();
  s.TapeMinutes = c.tape_minutes;
  s.RunningTotal = {c.minutes, c.seconds, c.hundredths};
  NormaliseTotal(run.program);
  EXPECT_EQ(MarkedTracksFit(s), c.fits);
}

INSTANTIATE_TEST_SUITE_P(WholeMinuteSides, MarkedTracksFitTest, ::testing::Values(
    FitCase{30, 29, 59, 99, true},
    FitCase{30, 30, 0, 0, false},
    FitCase{30, 29, 59, 100, false},   // the hundredths carry to 30:00.00
    FitCase{30, 18, 65, 150, true},
    FitCase{10, 18, 65, 150, false},
    FitCase{30, 0, 0, 0, true},
    FitCase{0, 0, 0, 0, false},        // nothing fits a side of 0
    FitCase{-5, 0, 0, 0, false},
    FitCase{1, 0, 59, 99, true},
    FitCase{1, 0, 60, 0, false}));

// A side that is not a whole number of minutes is compared to the hundredth:
// 22:50 does not fit 22.5 minutes even though 22 whole minutes are below it.
INSTANTIATE_TEST_SUITE_P(FractionalSides, MarkedTracksFitTest, ::testing::Values(
    FitCase{22.5, 22, 50, 0, false},
    FitCase{22.5, 22, 30, 0, false},
    FitCase{22.5, 22, 29, 99, true},
    FitCase{22.5, 21, 88, 199, true},   // normalised 22:29.99
    FitCase{22.5, 21, 89, 199, false},  // normalised 22:30.99
    FitCase{22.5, 22, 0, 0, true},
    FitCase{0.5, 0, 29, 99, true},
    FitCase{0.5, 0, 30, 0, false},
    FitCase{30.25, 30, 14, 99, true},
    FitCase{30.25, 30, 15, 0, false}));

// ---- The one half-to-even division ----

TEST(ScaleHalfToEven, RoundsToTheNearestAndHalvesToEven) {
  struct Case {
    std::int64_t value, times, per, result;
  };
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  const Case cases[] = {
      {441, 100, 44100, 1},        // 0:00.01 at 44.1 kHz
      {720, 100, 48000, 2},        // 1.5 hundredths: up to the even 2
      {240, 100, 48000, 0},        // 0.5: down to the even 0
      {1200, 100, 48000, 2},       // 2.5: down to 2
      {1680, 100, 48000, 4},       // 3.5: up to 4
      {661, 100, 44100, 1},        // 1.4988
      {662, 100, 44100, 2},        // 1.5011
      {44100 * 61, 100, 44100, 6100},
      {74, 100, 75, 99},           // CD frames: 98.67
      {3, 100, 75, 4},             // 4.0 exactly
      {45, 100, 75, 60},
      {0, 100, 44100, 0},
      {-5, 100, 44100, 0},         // nothing below 0
      {10, 100, 0, 0},             // no rate, no length
      {kMost, 100, 1, kMost},      // beyond int64: its largest
      {kMost, 100, 48000, kMost / 48000 * 100 + (kMost % 48000) * 100 / 48000},
      {kMost, 1, 2, kMost / 2 + 1},  // 4611686018427387903.5 to the even ...904
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleHalfToEven(c.value, c.times, c.per), c.result) << c.value << " x " << c.times << " / " << c.per;
  }
}

TEST(HundredthsText, MinutesSecondsAndHundredths) {
  EXPECT_EQ(HundredthsText(0), "0:00.00");
  EXPECT_EQ(HundredthsText(15140), "2:31.40");
  EXPECT_EQ(HundredthsText(5), "0:00.05");
  EXPECT_EQ(HundredthsText(360000), "60:00.00");
  EXPECT_EQ(HundredthsText(std::int64_t{1} << 40), "183251937:57.76");
  EXPECT_EQ(HundredthsText(-3), "0:00.00");
}

// With a leader and gaps the marked tracks' time grows by them: 29:50 of
// tracks and 10 s of tape just fill a 30-minute side.
TEST(MarkedTracksFit, CountsTheTapeBeyondTheTracks) {
  struct Case {
    std::int64_t extra;
    bool fits;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {999, true}, {1000, false}, {6000, false}}) {
    TestProgram run;
    ProgramState& s = run.state();
    s.TapeMinutes = 30;
    s.RunningTotal = {29, 50, 0};
    AddTapeToTotal(s.RunningTotal, {static_cast<std::int32_t>(c.extra), 0}, 1);
    NormaliseTotal(run.program);
    EXPECT_EQ(MarkedTracksFit(s), c.fits) << c.extra;
  }
}

}  // namespace
}  // namespace dubsort::testing
