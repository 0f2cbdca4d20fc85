#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "program/wide_number.h"

namespace dubsort {

// The most rows a search takes: the most marked tracks of a run with sources.
inline constexpr int kMostRows = 99;

// Whole seconds of a total in hundredths, a half going to the even second:
// ComputeSideOneSeconds in integers.
std::int64_t RoundedSeconds(std::int64_t hundredths);

// The lowest and the highest total in hundredths that round to `seconds`.
std::int64_t LowestTotalRoundingTo(std::int64_t seconds);
std::int64_t HighestTotalRoundingTo(std::int64_t seconds);

// The highest total in hundredths whose rounded seconds are below a side
// of `side_seconds` (rounded seconds compare with the side, so it may lie
// above the side itself: on a side of 1350.25 s, 1350.40 s rounds to 1350).
std::int64_t HighestAcceptedTotal(float side_seconds);

struct BitsPlan;  // which totals of each prefix of a block the bits keep

struct SubsetChoice {
  std::int64_t total = 0;  // hundredths, the offset included
  WideNumber combination;
};

// The search's winner among the combinations of up to 99 rows, found without
// visiting each combination: the highest rounded seconds among the totals
// not above a cap, and the lowest combination whose total rounds to them.
//
// Combination c below 2^n holds row r exactly when bit r-1 of c is set. A range
// 1..last is cut into blocks that fix the rows above some row b and leave rows
// 1..b free; each block is answered by one of two exact methods, whichever the
// block's numbers make cheaper:
// - reachable totals as bits, one set per prefix of the rows (rows 1..k),
//   kept only between the lowest total that can still reach the best second
//   and the cap: first one prefix after another until the best second is
//   known, then again for the prefixes below the lowest top row only, from
//   which the lowest combination is read off row by row from the top;
// - up to 30 free rows, meet in the middle: the totals of both halves of the
//   rows sorted once and swept against each other with two pointers.
// The totals of a half are kept in 32 bits where they fit (they do for any
// tracks), and the bits count totals in units of the rows' common divisor
// (typed tracks all end in 50 hundredths).
class SubsetTotals {
 public:
  // Row r's length at index r-1; at most kMostRows rows, none negative.
  // `offset` is added to the total of every combination (the leader, less a
  // gap, when each row's length includes one gap).
  explicit SubsetTotals(std::vector<std::int64_t> row_hundredths, std::int64_t offset = 0);

  // The winner among combinations 1..last (last below 2^n), or 0..last when
  // the empty combination counts, if any total is not above `cap`.
  std::optional<SubsetChoice> Best(WideNumber last, std::int64_t cap, bool empty_counts = false);

 private:
  // The same for the subsets of rows 1..free_rows added to `base`, numbered
  // by their own bits; the empty subset counts only when `with_empty`.
  std::optional<SubsetChoice> BestOfBlock(int free_rows, std::int64_t base, std::int64_t cap, bool with_empty);
  std::optional<SubsetChoice> BitsBest(const BitsPlan& plan, int free_rows, std::int64_t base, bool with_empty);

  std::vector<std::int64_t> rows_;
  std::vector<std::int64_t> units_;  // the rows in units
  std::int64_t offset_ = 0;
  std::int64_t unit_ = 1;     // every row is a multiple of it
  bool wide_totals_ = false;  // the totals of a half may need more than 32 bits
  // Scratch, grown when a block needs more and never shrunk.
  std::vector<std::uint64_t> bits_;
  std::vector<std::uint32_t> narrow_;
  std::vector<std::int64_t> wide_;
};

}  // namespace dubsort
