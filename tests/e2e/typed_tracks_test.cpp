// Piped runs of the real binary with the tracks typed in, from the first key
// to the "Optimising" line: the drive and tape answers, the typed tracks, the
// selection screen and the total. What a run leaves on the screen comes out
// on stdout.
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"

namespace dubsort::e2e {
namespace {

TEST(TypedTracks, ThreeTypedTracksFitOnThirtyMinutes) {
  const RunResult run = RunBatch("0\r30\r4:05\r3:59\r10:00\r\r\r");
  EXPECT_EQ(run.status, 0);
  // Screen rows come out with their trailing blanks removed.
  EXPECT_EQ(run.out,
            "Total time 18 : 5 : 50\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST(TypedTracks, ThreeTypedTracksOnTenMinutesReachTheSearch) {
  // The ESC after the selection's ENTER cancels the search at its first poll.
  const RunResult run = RunBatch("0\r10\r4:05\r3:59\r10:00\r\r\r\x1b");
  EXPECT_EQ(run.status, 0);
  const std::string lines =
      "Total time 18 : 5 : 50\n"
      "\n"
      "Optimising 3 tracks for a 10 minute recording... please wait\n";
  EXPECT_EQ(run.out.substr(0, lines.size()), lines);
}

TEST(TypedTracks, LineEndsOfEveryKindWork) {
  const RunResult run = RunBatch("0\n30\r\n4:05\n3:59\r\n10:00\n\n\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.substr(0, 23), "Total time 18 : 5 : 50\n");
}

TEST(TypedTracks, UnmarkedTracksAreLeftOutOfTheTotal) {
  // Down, SPACE: the 3:59 track is left out.
  const RunResult run = RunBatch("0\r30\r4:05\r3:59\r10:00\r\r\x1b[B \r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Total time 14 : 6 : 0\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST(TypedTracks, EscOnTheSelectionScreenLeavesItOnStdout) {
  const RunResult run = RunBatch("0\r30\r-1:30\r3:60\r4:05\r\r\x1b");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, testing::SelectionScreen({testing::kEmptyBoxRow, "        ║Track  1    4:05   Y   ║"}) + "\n");
}

TEST(TypedTracks, ThirtyOneTypedTracksAreRefused) {
  std::string keys = "0\r30\r";
  for (int i = 0; i < 31; ++i) keys += "1:00\r";
  const RunResult run = RunBatch(keys + "\r");
  EXPECT_EQ(run.status, 0);
  const std::string end = "Track 32 :\n\nSorry, process is limited to 30 tracks.\n";
  ASSERT_GE(run.out.size(), end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

TEST(TypedTracks, InputEndingDuringTheEntryEndsWithStatus1) {
  const RunResult run = RunBatch("0\r30\r4:05\r");
  EXPECT_EQ(run.status, 1);
  const std::string end = "Track  2 :\nInput past end of file\n";
  ASSERT_GE(run.out.size(), end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

}  // namespace
}  // namespace dubsort::e2e
