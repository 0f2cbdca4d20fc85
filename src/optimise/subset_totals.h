#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace dubsort {

// The totals of every combination of up to 30 rows, in whole hundredths of a
// second, answered for a range of combination numbers without visiting each
// combination (meet in the middle).
//
// Combination c below 2^n holds row r exactly when bit r-1 of c is set; every
// c from 2^n up holds all rows. Rows 1..k form the low half and rows k+1..n the
// high half, so c = H * 2^k + L: a range covers whole high halves H, which are
// answered by a binary search among the sorted low-half totals, and at most two
// partial ones at its ends, whose low halves are visited in order.
class SubsetTotals {
 public:
  // Row r's length at index r-1. At most 30 rows.
  explicit SubsetTotals(std::vector<std::int64_t> row_hundredths);

  // The highest total not above `cap` among the combinations first..last
  // (1 <= first <= last), if any.
  std::optional<std::int64_t> HighestTotal(std::int32_t first, std::int32_t last, std::int64_t cap) const;

  // The lowest combination number in first..last whose total lies in
  // lowest..highest, if any.
  std::optional<std::int32_t> LowestCombination(std::int32_t first, std::int32_t last, std::int64_t lowest,
                                                std::int64_t highest) const;

  int low_rows() const { return low_rows_; }

 private:
  // Calls visit(high, first_low, last_low) for the high halves that
  // first..last touches, in order, with the low halves each one covers; stops
  // when visit returns true. `last` must be below 2^n.
  template <typename Visit>
  void ForEachHighHalf(std::int32_t first, std::int32_t last, Visit visit) const;

  bool IsWhole(std::int32_t first_low, std::int32_t last_low) const {
    return first_low == 0 && last_low == low_mask_;
  }

  int rows_ = 0;
  int low_rows_ = 0;
  std::int32_t low_mask_ = 0;
  std::int32_t all_rows_from_ = 1;  // 2^n: from here on every combination holds all rows
  std::int64_t all_rows_total_ = 0;
  std::vector<std::int64_t> low_total_;   // by low half L
  std::vector<std::int64_t> high_total_;  // by high half H
  // The low-half totals in ascending order; equal totals by ascending L.
  std::vector<std::int64_t> sorted_total_;
  std::vector<std::int32_t> sorted_low_;  // the L of each sorted total
};

}  // namespace dubsort
