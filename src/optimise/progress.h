#pragma once

#include <cstdint>

#include "program/program.h"
#include "program/wide_number.h"

namespace dubsort {

// What the indicators show changes only where these scales step: the search
// replays them at exactly those combinations.
constexpr int kPercentScale = 100;
constexpr int kBarWidth = 70;                // cells
constexpr int kMostTracksForDigits = 26;     // beyond it, mode 3 draws only at the first combination

// The number of the combination being tried: Combination, or beyond
// kMostNumberedRows rows Program::wide_combination; and how many the search
// tries: CombinationCount (none when it is below 1), or 2^n.
WideNumber TriedCombination(const Program& program);
void SetTriedCombination(Program& program, WideNumber combination);
WideNumber CombinationsToTry(const Program& program);

// The first combination whose share of those tried reaches part / scale.
WideNumber FirstCombinationReaching(const Program& program, int part, int scale);

// The search's progress indicators on row 20, one call per combination.
void ShowPercentProgress(Program& program);  // mode 1: the percentage
void ShowBarProgress(Program& program);      // mode 2: a 70-cell bar and the percentage
void ShowTrackProgress(Program& program);    // mode 3: one 0/1 digit per marked track

// The screen and the indicator's fields as one call per combination
// first..last would leave them, without making the calls in between; the
// fields must be as the call for first - 1 left them. The bar needs 128
// combinations or more (the bar then grows by at most one cell a call).
void SkipPercentProgress(Program& program, WideNumber last);
void SkipBarProgress(Program& program, WideNumber first, WideNumber last);

}  // namespace dubsort
