#pragma once

#include <cstdint>
#include <vector>

#include "program/program.h"
#include "program/wide_number.h"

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

// The winner of the same enumeration for up to 99 rows (row r's length in
// hundredths at index r-1), found instead by a dynamic program over the
// totals: for each total some combination reaches, the lowest combination
// that reaches it, made row by row (a row joins above every row before it, so
// a combination that needs it is higher than any that does not). Then the
// smallest shortfall below the start value wins, and of the combinations
// that give it the lowest. Memory grows with the side: keep it to a few hours.
struct WideOutcome {
  WideNumber best_combination;
  float best_shortfall = 0;
  bool operator==(const WideOutcome&) const = default;
};
WideOutcome EnumerateByTotals(const std::vector<std::int64_t>& rows, float tape_seconds, const TapeModel& tape = {});

}  // namespace dubsort::testing
