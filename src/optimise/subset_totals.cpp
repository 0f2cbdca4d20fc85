#include "optimise/subset_totals.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <numeric>
#include <span>

namespace dubsort {
namespace {

// Half the rows in the low half. Building the sorted low half (2^k entries,
// with its allocations) costs more per entry than the 2^(n-k) binary searches
// of k steps, so a larger low half does not pay: 30 rows take about a
// millisecond with k = 15 and twice that with k = 16.
int LowRowsFor(int rows) { return rows / 2; }

// The total of every combination of `rows`, indexed by combination.
std::vector<std::int64_t> TotalsByIndex(std::span<const std::int64_t> rows) {
  std::vector<std::int64_t> totals(std::size_t{1} << rows.size());
  for (std::size_t index = 1; index < totals.size(); ++index) {
    totals[index] = totals[index & (index - 1)] + rows[static_cast<std::size_t>(std::countr_zero(index))];
  }
  return totals;
}

struct LowHalf {
  std::int64_t total;
  std::int32_t low;
};

// The combinations of `rows` sorted by total, equal totals by ascending index.
// Each row doubles the list by a merge of the list with itself plus the row;
// std::merge keeps the first list's entries (the lower indices) first on ties.
std::vector<LowHalf> SortedByTotal(std::span<const std::int64_t> rows) {
  const std::size_t size = std::size_t{1} << rows.size();
  std::vector<LowHalf> sorted(size);
  std::vector<LowHalf> with_row(size / 2 + 1);
  std::vector<LowHalf> merged(size);
  sorted[0] = {0, 0};
  for (std::size_t r = 0, length = 1; r < rows.size(); ++r, length *= 2) {
    for (std::size_t i = 0; i < length; ++i) {
      with_row[i] = {sorted[i].total + rows[r], sorted[i].low | (std::int32_t{1} << r)};
    }
    std::merge(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(length), with_row.begin(),
               with_row.begin() + static_cast<std::ptrdiff_t>(length), merged.begin(),
               [](const LowHalf& a, const LowHalf& b) { return a.total < b.total; });
    sorted.swap(merged);
  }
  return sorted;
}

}  // namespace

SubsetTotals::SubsetTotals(std::vector<std::int64_t> row_hundredths)
    : rows_(static_cast<int>(row_hundredths.size())), low_rows_(LowRowsFor(rows_)) {
  const std::span<const std::int64_t> rows(row_hundredths);
  const auto low_rows = static_cast<std::size_t>(low_rows_);
  low_mask_ = (std::int32_t{1} << low_rows_) - 1;
  all_rows_from_ = std::int32_t{1} << rows_;
  all_rows_total_ = std::accumulate(rows.begin(), rows.end(), std::int64_t{0});
  low_total_ = TotalsByIndex(rows.first(low_rows));
  high_total_ = TotalsByIndex(rows.subspan(low_rows));
  const std::vector<LowHalf> sorted = SortedByTotal(rows.first(low_rows));
  sorted_total_.reserve(sorted.size());
  sorted_low_.reserve(sorted.size());
  for (const LowHalf& half : sorted) {
    sorted_total_.push_back(half.total);
    sorted_low_.push_back(half.low);
  }
}

template <typename Visit>
void SubsetTotals::ForEachHighHalf(std::int32_t first, std::int32_t last, Visit visit) const {
  const std::int32_t last_high = last >> low_rows_;
  std::int32_t first_low = first & low_mask_;
  for (std::int32_t high = first >> low_rows_; high <= last_high; ++high, first_low = 0) {
    const std::int32_t last_low = high == last_high ? (last & low_mask_) : low_mask_;
    if (visit(high, first_low, last_low)) return;
  }
}

std::optional<std::int64_t> SubsetTotals::HighestTotal(std::int32_t first, std::int32_t last,
                                                       std::int64_t cap) const {
  std::optional<std::int64_t> best;
  auto consider = [&](std::int64_t total) {
    if (total <= cap && (!best || total > *best)) best = total;
  };
  if (first < all_rows_from_) {
    ForEachHighHalf(first, std::min(last, all_rows_from_ - 1), [&](std::int32_t high, std::int32_t first_low,
                                                                   std::int32_t last_low) {
      const std::int64_t base = high_total_[static_cast<std::size_t>(high)];
      if (!IsWhole(first_low, last_low)) {
        for (std::int32_t low = first_low; low <= last_low; ++low) {
          consider(base + low_total_[static_cast<std::size_t>(low)]);
        }
      } else if (!best || base + sorted_total_.back() > *best) {  // else this half cannot do better
        const auto above = std::upper_bound(sorted_total_.begin(), sorted_total_.end(), cap - base);
        if (above != sorted_total_.begin()) consider(base + *(above - 1));
      }
      return best == cap;  // nothing can beat a total of exactly the cap
    });
  }
  if (last >= all_rows_from_) consider(all_rows_total_);
  return best;
}

std::optional<std::int32_t> SubsetTotals::LowestCombination(std::int32_t first, std::int32_t last,
                                                            std::int64_t lowest, std::int64_t highest) const {
  std::optional<std::int32_t> found;
  if (first < all_rows_from_) {
    ForEachHighHalf(first, std::min(last, all_rows_from_ - 1), [&](std::int32_t high, std::int32_t first_low,
                                                                   std::int32_t last_low) {
      const std::int64_t base = high_total_[static_cast<std::size_t>(high)];
      if (!IsWhole(first_low, last_low)) {
        for (std::int32_t low = first_low; low <= last_low; ++low) {
          const std::int64_t total = base + low_total_[static_cast<std::size_t>(low)];
          if (total >= lowest && total <= highest) {
            found = (high << low_rows_) | low;
            return true;
          }
        }
        return false;
      }
      // The totals in the window stand together in the sorted list, but their
      // low halves do not: the lowest L is found among all of them.
      auto at = std::lower_bound(sorted_total_.begin(), sorted_total_.end(), lowest - base);
      std::int32_t lowest_low = low_mask_ + 1;
      for (; at != sorted_total_.end() && *at <= highest - base; ++at) {
        lowest_low = std::min(lowest_low, sorted_low_[static_cast<std::size_t>(at - sorted_total_.begin())]);
      }
      if (lowest_low > low_mask_) return false;
      found = (high << low_rows_) | lowest_low;
      return true;
    });
  }
  if (!found && last >= all_rows_from_ && all_rows_total_ >= lowest && all_rows_total_ <= highest) {
    found = std::max(first, all_rows_from_);
  }
  return found;
}

}  // namespace dubsort
