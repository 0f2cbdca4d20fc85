#include "optimise/subset_totals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "optimise/reachable_totals.h"

namespace dubsort {
namespace {

// Meet in the middle sorts 2^(n/2) totals a half: for up to 30 rows only.
constexpr int kMostHalvesRows = 30;
constexpr int kWordBits = 64;

// The reachable totals as bits of every prefix of a block are kept at once
// up to this many words (768 KB) in all. Beyond that, up to kMostHalvesRows
// free rows, or where sorting the halves costs less, the halves are used;
// beyond that many rows the bits are made twice in less room.
constexpr std::int64_t kMostBitWords = std::int64_t{96} << 10;
// One total of a half (merged in, swept twice) costs about as much as this
// many words of bits (shifted, or'ed and stored), measured from 20 to 30 rows.
constexpr std::int64_t kHalfTotalPerWords = 11;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) { return -FloorDiv(-value, divisor); }

// ---- Meet in the middle ---------------------------------------------------------

// The totals of every subset of `rows`, ascending, into `out` (2^count
// entries), with `spare` as room of the same size. Each row doubles the list
// by merging it with itself plus the row; with kNumbered, the subset numbers
// move along (index and its spare follow out and spare). A total with the row
// is never below the same subset's total without it, so the subsets with the
// row never run out first.
template <bool kNumbered, typename Total>
void SortedTotals(const std::int64_t* rows, int count, Total* out, Total* spare, Total* index, Total* index_spare) {
  Total* from = out;
  Total* to = spare;
  Total* from_index = index;
  Total* to_index = index_spare;
  from[0] = 0;
  if constexpr (kNumbered) from_index[0] = 0;
  std::size_t length = 1;
  for (int r = 0; r < count; ++r, length *= 2) {
    const auto w = static_cast<Total>(rows[r]);
    const auto bit = static_cast<Total>(Total{1} << r);
    std::size_t i = 0;  // without the row
    std::size_t j = 0;  // with it
    std::size_t o = 0;
    while (i < length) {
      const Total without = from[i];
      const Total with = static_cast<Total>(from[j] + w);
      const bool take_with = with < without;  // ties: the one without the row first
      to[o] = take_with ? with : without;
      if constexpr (kNumbered) to_index[o] = take_with ? static_cast<Total>(from_index[j] | bit) : from_index[i];
      ++o;
      j += take_with;
      i += !take_with;
    }
    for (; j < length; ++j, ++o) {
      to[o] = static_cast<Total>(from[j] + w);
      if constexpr (kNumbered) to_index[o] = static_cast<Total>(from_index[j] | bit);
    }
    std::swap(from, to);
    std::swap(from_index, to_index);
  }
  if (from != out) {
    std::copy(from, from + length, out);
    if constexpr (kNumbered) std::copy(from_index, from_index + length, index);
  }
}

// Rows 1..k as the low half (sorted totals only) and rows k+1..n as the high
// half (sorted with their subset numbers). The best total comes from one
// sweep: as the high total grows, the highest low total that still fits can
// only fall. The lowest combination in the best second's window is the
// lowest high half whose window of low totals is not empty (a second sweep),
// then the lowest low half for it, found by counting up.
template <typename Total>
std::optional<SubsetChoice> HalvesBest(const std::vector<std::int64_t>& row_totals, int free_rows, std::int64_t base,
                                       std::int64_t cap, bool with_empty, std::vector<Total>& scratch) {
  const int low_rows = free_rows / 2;
  const int high_rows = free_rows - low_rows;
  const std::size_t low_count = std::size_t{1} << low_rows;
  const std::size_t high_count = std::size_t{1} << high_rows;
  const std::size_t needed = low_count + 2 * high_count + std::max(low_count, 2 * high_count);
  if (scratch.size() < needed) scratch.resize(needed);
  Total* low = scratch.data();
  Total* high = low + low_count;
  Total* high_index = high + high_count;
  Total* spare = high_index + high_count;
  const std::int64_t* rows = row_totals.data();
  SortedTotals<false, Total>(rows, low_rows, low, spare, nullptr, nullptr);
  SortedTotals<true, Total>(rows + low_rows, high_rows, high, spare, high_index, spare + high_count);

  // The empty subset (both halves empty) is the low total 0 at high half 0;
  // when it does not count, that high half has one low total 0 fewer.
  const auto low_zeros = static_cast<std::size_t>(std::upper_bound(low, low + low_count, Total{0}) - low);
  const std::int64_t room = cap - base;
  std::int64_t best = -1;
  {
    std::size_t fit = low_count;  // low[0..fit) fit beside the current high total
    for (std::size_t h = 0; h < high_count; ++h) {
      const std::int64_t left = room - static_cast<std::int64_t>(high[h]);
      while (fit > 0 && static_cast<std::int64_t>(low[fit - 1]) > left) --fit;
      if (fit == 0) break;
      std::size_t top = fit;
      if (!with_empty && high_index[h] == 0 && low[top - 1] == 0 && low_zeros == 1) --top;
      if (top > 0) best = std::max(best, static_cast<std::int64_t>(high[h]) + static_cast<std::int64_t>(low[top - 1]));
    }
  }
  if (best < 0) return std::nullopt;

  const std::int64_t window_low = LowestTotalRoundingTo(RoundedSeconds(base + best)) - base;
  std::int64_t lowest_high = std::numeric_limits<std::int64_t>::max();
  {
    std::size_t from = low_count;  // low[from..to) lie in the window beside the current high total
    std::size_t to = low_count;
    for (std::size_t h = 0; h < high_count; ++h) {
      const std::int64_t total = static_cast<std::int64_t>(high[h]);
      while (to > 0 && static_cast<std::int64_t>(low[to - 1]) > best - total) --to;
      while (from > 0 && static_cast<std::int64_t>(low[from - 1]) >= window_low - total) --from;
      std::size_t count = to > from ? to - from : 0;
      if (!with_empty && high_index[h] == 0 && window_low <= 0 && count > 0 && low[from] == 0) --count;
      if (count > 0) lowest_high = std::min(lowest_high, static_cast<std::int64_t>(high_index[h]));
    }
  }

  std::int64_t high_total = 0;
  for (int r = 0; r < high_rows; ++r) {
    if ((lowest_high >> r) & 1) high_total += rows[low_rows + r];
  }
  // Low halves in counting order: from l - 1 to l, row t + 1 joins and rows
  // 1..t leave, where t is the number of trailing zero bits of l.
  std::array<std::int64_t, kMostHalvesRows> step{};
  std::int64_t below = 0;
  for (int r = 0; r < low_rows; ++r) {
    step[static_cast<std::size_t>(r)] = rows[r] - below;
    below += rows[r];
  }
  std::int64_t total = high_total;
  for (std::size_t l = 0; l < low_count; ++l) {
    if (l > 0) total += step[static_cast<std::size_t>(std::countr_zero(l))];
    if (l == 0 && lowest_high == 0 && !with_empty) continue;
    if (total >= window_low && total <= best) {
      return SubsetChoice{base + total, WideNumber(static_cast<std::uint64_t>((lowest_high << low_rows) | static_cast<std::int64_t>(l)))};
    }
  }
  return std::nullopt;  // not reached: the sweep found this high half
}

}  // namespace

// ---- Reachable totals as bits -------------------------------------------------

// Which totals of each prefix are worth keeping, in units from the base. A
// total that is reached by the greedy fill (longest rows first) gives a
// floor: the best second is no lower than its second, so a total of rows
// 1..k below that floor minus all of rows k+1..n can never grow into the
// answer, and one above the cap never shrinks into it.
struct BitsPlan {
  std::array<std::int64_t, kMostRows + 1> prefix{};  // the units of rows 1..k
  std::vector<Band> bands;                           // by prefix length k = 0..rows
  std::int64_t room = 0;                             // the cap, in units from the base
  std::int64_t words = 0;                            // of all bands together
};

namespace {

BitsPlan PlanBits(const std::int64_t* units, std::int64_t unit, int free_rows, std::int64_t base, std::int64_t cap) {
  BitsPlan plan;
  plan.room = FloorDiv(cap - base, unit);
  for (int k = 1; k <= free_rows; ++k) {
    plan.prefix[static_cast<std::size_t>(k)] = plan.prefix[static_cast<std::size_t>(k - 1)] + units[k - 1];
  }
  std::array<std::int64_t, kMostRows> longest_first = {};
  std::copy_n(units, free_rows, longest_first.begin());
  std::sort(longest_first.begin(), longest_first.begin() + free_rows, std::greater<>());
  std::int64_t filled = 0;
  for (int i = 0; i < free_rows; ++i) {
    if (filled + longest_first[static_cast<std::size_t>(i)] <= plan.room) filled += longest_first[static_cast<std::size_t>(i)];
  }
  const std::int64_t floor_total = LowestTotalRoundingTo(RoundedSeconds(base + filled * unit));
  const std::int64_t floor = std::clamp<std::int64_t>(CeilDiv(floor_total - base, unit), 0, filled);
  const std::int64_t all = plan.prefix[static_cast<std::size_t>(free_rows)];
  for (int k = 0; k <= free_rows; ++k) {
    const std::int64_t prefix = plan.prefix[static_cast<std::size_t>(k)];
    const Band band{std::max<std::int64_t>(0, floor - (all - prefix)), std::min(plan.room, prefix)};
    const std::int64_t words = BandWords(band).count;
    plan.words += words;
    plan.bands.push_back(band);
  }
  return plan;
}

}  // namespace

std::int64_t RoundedSeconds(std::int64_t hundredths) {
  const std::int64_t seconds = FloorDiv(hundredths, 100);
  const std::int64_t rest = hundredths - seconds * 100;
  const bool odd = seconds % 2 != 0;
  return rest > 50 || (rest == 50 && odd) ? seconds + 1 : seconds;
}

// The half below an odd second rounds up to it, the half above an even one down.
std::int64_t LowestTotalRoundingTo(std::int64_t seconds) { return 100 * seconds - (seconds % 2 == 0 ? 50 : 49); }
std::int64_t HighestTotalRoundingTo(std::int64_t seconds) { return 100 * seconds + (seconds % 2 == 0 ? 50 : 49); }

std::int64_t HighestAcceptedTotal(float side_seconds) {
  constexpr double kFar = 1e15;  // beyond any total; also keeps a NaN side from accepting anything
  double below = std::ceil(static_cast<double>(side_seconds)) - 1;  // the last whole second below the side
  if (!(below >= -kFar)) below = -kFar;
  below = std::min(below, kFar);
  return HighestTotalRoundingTo(static_cast<std::int64_t>(below));
}

SubsetTotals::SubsetTotals(std::vector<std::int64_t> row_hundredths, std::int64_t offset)
    : rows_(std::move(row_hundredths)), offset_(offset) {
  unit_ = 0;
  for (std::int64_t& row : rows_) {
    row = std::max<std::int64_t>(row, 0);  // a track's length; never negative
    unit_ = std::gcd(unit_, row);
  }
  if (unit_ == 0) unit_ = 1;
  for (const std::int64_t row : rows_) units_.push_back(row / unit_);
  // A half has at most 15 rows; 15 tracks of the longest length one can type
  // (32767:59) stay below 2^32 hundredths, so this takes other rows than tracks.
  std::vector<std::int64_t> longest = rows_;
  std::sort(longest.begin(), longest.end(), std::greater<>());
  longest.resize(std::min<std::size_t>(longest.size(), (kMostHalvesRows + 1) / 2));
  wide_totals_ = std::accumulate(longest.begin(), longest.end(), std::int64_t{0}) > std::numeric_limits<std::uint32_t>::max();
}

std::optional<SubsetChoice> SubsetTotals::Best(WideNumber last, std::int64_t cap, bool empty_counts) {
  // 0..last as blocks, lowest numbers first: for each bit b set in last + 1,
  // the numbers that share last + 1's bits above b and have bit b clear.
  const WideNumber end = last + WideNumber(1);
  std::optional<SubsetChoice> best;
  for (int b = static_cast<int>(rows_.size()); b >= 0; --b) {
    if (!end.Has(b)) continue;
    const WideNumber fixed = end.ClearedBelow(b + 1);
    std::int64_t base = offset_;
    for (int row = b + 2; row <= static_cast<int>(rows_.size()); ++row) {
      if (fixed.Has(row - 1)) base += rows_[static_cast<std::size_t>(row - 1)];
    }
    const auto found = BestOfBlock(b, base, cap, empty_counts || fixed != WideNumber{});
    if (found && (!best || RoundedSeconds(found->total) > RoundedSeconds(best->total))) {
      best = SubsetChoice{found->total, fixed | found->combination};
    }
  }
  return best;
}

std::optional<SubsetChoice> SubsetTotals::BestOfBlock(int free_rows, std::int64_t base, std::int64_t cap,
                                                      bool with_empty) {
  if (cap < base) return std::nullopt;  // every total of the block is at least its base
  if (free_rows == 0) return with_empty ? std::optional<SubsetChoice>(SubsetChoice{base, {}}) : std::nullopt;
  const BitsPlan plan = PlanBits(units_.data(), unit_, free_rows, base, cap);
  if (free_rows <= kMostHalvesRows) {
    const std::int64_t half_totals = (std::int64_t{1} << (free_rows / 2)) + (std::int64_t{1} << (free_rows - free_rows / 2));
    if (plan.words > kMostBitWords || plan.words > half_totals * kHalfTotalPerWords) {
      if (wide_totals_) return HalvesBest<std::int64_t>(rows_, free_rows, base, cap, with_empty, wide_);
      return HalvesBest<std::uint32_t>(rows_, free_rows, base, cap, with_empty, narrow_);
    }
  }
  return BitsBest(plan, free_rows, base, with_empty);
}

// The prefixes' bits, when they take little room, are built once and kept:
// the best second is the highest total of them all, and the lowest
// combination is read off them from the top row down. Otherwise first the
// best second, from the highest total of each prefix in turn, stopping at
// the first prefix that reaches the top second below the cap; the lowest
// combination with a total in that second's window has the first prefix
// that reaches the window as its top row, and below it the prefixes are
// built again, each only where it can still make the window with the rows
// up to that top row, and the combination is read off them.
std::optional<SubsetChoice> SubsetTotals::BitsBest(const BitsPlan& plan, int free_rows, std::int64_t base,
                                                   bool with_empty) {
  const std::int64_t* units = units_.data();
  std::optional<PrefixReach> kept;
  std::vector<std::int64_t> highest;
  std::int64_t best = -1;
  if (plan.words <= kMostBitWords) {
    kept.emplace(units, plan.bands, bits_);
    best = kept->Highest(free_rows);
  } else {
    const std::int64_t top_seconds = RoundedSeconds(base + plan.room * unit_);
    const std::int64_t top_low = CeilDiv(LowestTotalRoundingTo(top_seconds) - base, unit_);
    highest = HighestByPrefix(units, plan.bands, top_low, bits_);
    const bool top_reached = std::any_of(highest.begin(), highest.end(), [&](std::int64_t h) { return h >= top_low; });
    best = top_reached ? plan.room : highest.back();
  }
  if (best < 0) return std::nullopt;  // not reached: the greedy fill's total is in the last band
  const std::int64_t high = best;
  const std::int64_t low = CeilDiv(LowestTotalRoundingTo(RoundedSeconds(base + best * unit_)) - base, unit_);
  auto choice = [&](WideNumber subset) {
    std::int64_t total = 0;
    for (int row = 1; row <= free_rows; ++row) {
      if (subset.Has(row - 1)) total += units[row - 1];
    }
    return SubsetChoice{base + total * unit_, subset};
  };

  if (low <= 0 && !with_empty) {
    // The empty subset is in the window but does not count: the lowest other
    // one has the lowest top row, and below it the lowest subset. The window
    // lies within one second of the base, so its bits are few.
    if (!kept) {
      std::vector<Band> bands;
      for (int k = 0; k <= free_rows; ++k) bands.push_back({0, std::min(high, plan.prefix[static_cast<std::size_t>(k)])});
      kept.emplace(units, std::move(bands), bits_);
    }
    for (int top = 1; top <= free_rows; ++top) {
      const std::int64_t u = units[top - 1];
      if (kept->Any(top - 1, low - u, high - u)) return choice(kept->Lowest(top - 1, low - u, high - u).Set(top - 1));
    }
    return std::nullopt;  // only the empty subset is not above the cap: every row is longer
  }
  if (kept) return choice(kept->Lowest(free_rows, low, high));
  const auto top = static_cast<int>(std::find_if(highest.begin(), highest.end(), [&](std::int64_t h) { return h >= low; }) -
                                    highest.begin());
  if (top == 0) return choice(WideNumber{});  // the empty subset, which counts
  std::vector<Band> bands;
  const std::int64_t up_to_top = plan.prefix[static_cast<std::size_t>(top)];
  for (int k = 0; k < top; ++k) {
    const std::int64_t prefix = plan.prefix[static_cast<std::size_t>(k)];
    bands.push_back({std::max<std::int64_t>(0, low - (up_to_top - prefix)), std::min(high, prefix)});
  }
  const PrefixReach reach(units, std::move(bands), bits_);
  const std::int64_t u = units[top - 1];
  return choice(reach.Lowest(top - 1, low - u, high - u).Set(top - 1));
}

}  // namespace dubsort
