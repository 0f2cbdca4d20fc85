/*
 * Runs CollectSelectedTracks on prepared program states and checks the work table, the selected
 * count and the running total it leaves. Most tests go through Collect, which fills the 1-based
 * track arrays, creates the table, runs the step and hands back the resulting state for Rows and
 * ExpectTotal to examine. The last test sets up its state by hand, because Collect always makes
 * the track count equal the number of tracks given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "select/select.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

struct Track {
  int minutes, seconds, hundredths, play;
};

// Collects prepared tracks into a freshly created work table.
ProgramState Collect(const std::vector<Track>& tracks) {
  TestProgram run;
  ProgramState& s = run.state();
  // The arrays are filled from index 1, so entry 0 stays out of use and the count is also the last
  // valid track number.
  s.TrackCount = static_cast<std::int16_t>(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    s.TrackMinutes[i + 1] = static_cast<std::int16_t>(tracks[i].minutes);
    s.TrackSeconds[i + 1] = static_cast<std::int16_t>(tracks[i].seconds);
    s.TrackHundredths[i + 1] = static_cast<std::int16_t>(tracks[i].hundredths);
    s.TrackPlay[i + 1] = static_cast<std::int16_t>(tracks[i].play);
  }
  // Whatever the accumulator held before is discarded.
  s.RunningTotal = {7, 7, 7};
  CreateArray(s.WorkTable, 100);
  EXPECT_EQ(run.RunStep(CollectSelectedTracks), -1);
  // Returned by value: s refers into run, which is destroyed here, so the caller needs its own
  // copy.
  return s;
}

// Both ends are inclusive, so Rows(s, 0, 3) gives four rows.
std::vector<WorkRow> Rows(const ProgramState& s, int from, int to) {
  return {s.WorkTable.begin() + from, s.WorkTable.begin() + to + 1};
}

void ExpectTotal(const ProgramState& s, float minutes, float seconds, float hundredths) {
  EXPECT_EQ(s.RunningTotal.minutes, minutes);
  EXPECT_EQ(s.RunningTotal.seconds, seconds);
  EXPECT_EQ(s.RunningTotal.hundredths, hundredths);
}

TEST(CollectSelectedTracks, MarkedTracksFillConsecutiveRowsAndTheirTimesAreSummed) {
  const ProgramState s = Collect({{4, 5, 20, 1}, {3, 59, 50, 0}, {10, 0, 0, 1}});
  EXPECT_EQ(s.SelectedCount, 2);
  // A row ends with minutes, seconds, hundredths and track number. Track 3 lands in row 2 but
  // keeps its 3, and row 0 stays zero.
  EXPECT_EQ(Rows(s, 0, 3), (std::vector<WorkRow>{{0, 0, 0, 0, 0}, {0, 4, 5, 20, 1}, {0, 10, 0, 0, 3}, {0, 0, 0, 0, 0}}));
  ExpectTotal(s, 14, 5, 20);
}

TEST(CollectSelectedTracks, NothingMarkedLeavesTheTableAsCreated) {
  const ProgramState s = Collect({{4, 5, 20, 0}, {3, 59, 50, 0}});
  EXPECT_EQ(s.SelectedCount, 0);
  EXPECT_EQ(s.WorkTable, std::vector<WorkRow>(100));
  ExpectTotal(s, 0, 0, 0);
}

TEST(CollectSelectedTracks, NoTracksAtAll) {
  const ProgramState s = Collect({});
  EXPECT_EQ(s.SelectedCount, 0);
  EXPECT_EQ(s.WorkTable, std::vector<WorkRow>(100));
  ExpectTotal(s, 0, 0, 0);
}

TEST(CollectSelectedTracks, EveryTrackMarkedFillsRowByTrack) {
  std::vector<Track> tracks;
  for (int i = 1; i <= 30; ++i) tracks.push_back({i, 59, 99, 1});
  const ProgramState s = Collect(tracks);
  ASSERT_EQ(s.SelectedCount, 30);
  for (int r = 1; r <= 30; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.WorkTable[r], (WorkRow{0, static_cast<float>(r), 59, 99, static_cast<float>(r)}));
  }
  EXPECT_EQ(s.WorkTable[31], WorkRow{});
  // The minutes are 1 + 2 + ... + 30 = 465; seconds reach 1770 and hundredths 2970.
  ExpectTotal(s, 465, 30 * 59, 30 * 99);
}

TEST(CollectSelectedTracks, GapsKeepTheCdTrackNumbers) {
  const ProgramState s = Collect({{1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 1}});
  EXPECT_EQ(s.SelectedCount, 2);
  EXPECT_EQ(Rows(s, 1, 3), (std::vector<WorkRow>{{0, 2, 0, 0, 2}, {0, 5, 0, 0, 5}, {0, 0, 0, 0, 0}}));
}

TEST(CollectSelectedTracks, OnlyAPlayFlagOfExactlyOneCounts) {
  const ProgramState s = Collect({{1, 0, 0, 2}, {2, 0, 0, -1}, {3, 0, 0, 1}});
  EXPECT_EQ(s.SelectedCount, 1);
  EXPECT_EQ(s.WorkTable[1][4], 3);
}

TEST(CollectSelectedTracks, TimesAreSummedWithoutCarrying) {
  const ProgramState s = Collect({{0, 40, 0, 1}, {0, 40, 0, 1}});
  ExpectTotal(s, 0, 80, 0);
}

TEST(CollectSelectedTracks, TracksBeyondTheCountAreNotCollected) {
  TestProgram run;
  ProgramState& s = run.state();
  // Track 2 is marked too, so ignoring the count would give 7 minutes instead of 3.
  s.TrackCount = 1;
  s.TrackMinutes = {0, 3, 4};
  s.TrackPlay = {0, 1, 1};
  CreateArray(s.WorkTable, 100);
  run.RunStep(CollectSelectedTracks);
  EXPECT_EQ(s.SelectedCount, 1);
  ExpectTotal(s, 3, 0, 0);
}

}  // namespace
}  // namespace dubsort::testing
