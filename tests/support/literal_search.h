#pragma once

#include <cstdint>

#include "program/program.h"

namespace dubsort::testing {

// The subset search at its plainest, for tests to hold the product's faster
// one against: every combination from 1 to CombinationCount in order, each
// with its poll, its decode over the rows, its progress indicator call (the
// product's indicators), its float sums over the rows and the rounded seconds
// with the tape's leader and gaps. Cancels on ESC like the product; otherwise
// clears the screen and decodes the winner. Beyond 30 rows it counts in
// Program::wide_combination, as the product does (and as the indicators
// read). Takes minutes for 30 rows: use it up to about 20, and beyond 30
// only with an ESC typed ahead.
void LiteralSearchSideOne(Program& program);

struct SearchOutcome {
  std::int32_t best_combination = 0;
  float best_shortfall = 0;
  bool operator==(const SearchOutcome&) const = default;
};

// The same winner by visiting every combination in order, with the side-one
// total kept in integer hundredths and updated in O(1) from the previous
// combination: usable up to 30 rows (about a second). No polls, no screen.
// Reads SelectedCount, WorkTable, TapeSeconds and BestShortfall.
SearchOutcome EnumerateInOrder(const ProgramState& state, const TapeModel& tape = {});

}  // namespace dubsort::testing
