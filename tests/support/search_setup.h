#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "program/program.h"

namespace dubsort::testing {

// One marked track as a WorkTable row: minutes, seconds, hundredths and its
// CD track number (0 gives the row's own number).
struct TrackTime {
  float minutes = 0;
  float seconds = 0;
  float hundredths = 0;
  float number = 0;
};

// The state as the main flow leaves it right before the search: the marked
// tracks in WorkTable rows 1..n, SideOneFlags created, CombinationCount 2^n,
// BestShortfall at its start value, TapeSeconds from the tape minutes.
inline void PrepareSearch(ProgramState& s, const std::vector<TrackTime>& tracks, float tape_minutes,
                          float progress_mode = kDefaultProgressMode) {
  s.ProgressMode = progress_mode;
  s.BestShortfall = kStartBestShortfall;
  s.TapeMinutes = tape_minutes;
  s.TapeSeconds = static_cast<float>(static_cast<double>(tape_minutes) * 60);
  s.SelectedCount = static_cast<std::int16_t>(tracks.size());
  if (s.TrackCount < s.SelectedCount) s.TrackCount = s.SelectedCount;
  s.WorkTable.assign(100, WorkRow{});
  for (std::size_t row = 1; row <= tracks.size(); ++row) {
    const TrackTime& track = tracks[row - 1];
    s.WorkTable[row] = {0, track.minutes, track.seconds, track.hundredths,
                        track.number != 0 ? track.number : static_cast<float>(row)};
  }
  s.SideOneFlags.assign(tracks.size() + 1, 0);
  // As the main flow sets it: beyond 30 rows 2^n does not fit, and the
  // search numbers its combinations in Program::wide_combination.
  s.CombinationCount = tracks.size() <= kMostNumberedRows ? std::int32_t{1} << tracks.size() : 0;
}

// A length in hundredths as a WorkTable row's minutes, seconds and hundredths.
inline TrackTime FromHundredths(std::int64_t hundredths) {
  return {static_cast<float>(hundredths / 6000), static_cast<float>(hundredths / 100 % 60),
          static_cast<float>(hundredths % 100)};
}

// The progress row (row 20) as code page 437 bytes: the given texts at their
// columns, blanks elsewhere; later pieces overwrite earlier ones, as on the
// screen.
inline std::string ProgressRow(const std::vector<std::pair<int, std::string>>& pieces) {
  std::string row(80, ' ');
  for (const auto& [column, text] : pieces) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// The search's fields, to compare a run with the literal search's.
inline void ExpectSameSearchState(const ProgramState& got, const ProgramState& want) {
  EXPECT_EQ(got.BestCombination, want.BestCombination);
  EXPECT_EQ(got.BestShortfall, want.BestShortfall);
  EXPECT_EQ(got.Combination, want.Combination);
  EXPECT_EQ(got.SideOneFlags, want.SideOneFlags);
  EXPECT_EQ(got.SideOneSeconds, want.SideOneSeconds);
  EXPECT_EQ(got.RunningTotal.minutes, want.RunningTotal.minutes);
  EXPECT_EQ(got.RunningTotal.seconds, want.RunningTotal.seconds);
  EXPECT_EQ(got.RunningTotal.hundredths, want.RunningTotal.hundredths);
  EXPECT_EQ(got.RowIndex, want.RowIndex);
  EXPECT_EQ(got.Percent, want.Percent);
  EXPECT_EQ(got.PreviousPercent, want.PreviousPercent);
  EXPECT_EQ(got.BarCells, want.BarCells);
  EXPECT_EQ(got.PreviousBarCells, want.PreviousBarCells);
}

}  // namespace dubsort::testing
