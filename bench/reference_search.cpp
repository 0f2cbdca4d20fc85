/*
 * Finds, in two independent ways, the set of rows whose total fills a side best without its
 * rounded seconds reaching the side's length. Totals are in hundredths of a second, and bit r - 1
 * of a combination stands for row r. Both searches take the highest accepted total, widen it down
 * to all totals that round to the same second, and return the lowest combination in that window.
 * BitsetSearch needs memory in step with the side's length, HalvesSearch in step with two to the
 * power of half the rows.
 */
#include "reference_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

namespace dubsort::bench {
namespace {

// In the default rounding mode halves go to the even second: 150 and 250 both give 2.
std::int64_t Seconds(std::int64_t hundredths) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(hundredths) / 100));
}

// The highest total whose rounded seconds are below the side, found with the
// rounding itself.
std::int64_t HighestAccepted(float tape_seconds) {
  // The largest whole second strictly below the side; the clamp keeps the product with 100 inside
  // 64 bits.
  double below = std::ceil(static_cast<double>(tape_seconds)) - 1;
  below = std::fmax(std::fmin(below, 1e15), -1e15);
  // Starts just above the rounding edge and steps down: a side of 2700 gives 269960, then 269949,
  // as 269950 already rounds to 2700.
  std::int64_t highest = static_cast<std::int64_t>(below) * 100 + 60;
  while (Seconds(highest) > static_cast<std::int64_t>(below)) --highest;
  return highest;
}

// The lowest total that rounds to the same second as `total`.
std::int64_t LowestSameSecond(std::int64_t total) {
  const std::int64_t seconds = Seconds(total);
  std::int64_t lowest = total;
  while (Seconds(lowest - 1) == seconds) --lowest;
  return lowest;
}

testing::SearchOutcome Outcome(float tape_seconds, std::int64_t total, std::int32_t combination) {
  const auto shortfall = static_cast<float>(static_cast<double>(tape_seconds) - static_cast<double>(Seconds(total)));
  if (!(shortfall < 999999)) return {0, 999999};
  return {combination, shortfall};
}

}  // namespace

// Rows must not be negative, as the shifts come from their lengths. Gives nullopt when the tables
// would take more than `most_words` words.
std::optional<testing::SearchOutcome> BitsetSearch(const std::vector<std::int64_t>& rows, float tape_seconds,
                                                   std::int64_t most_words) {
  const int n = static_cast<int>(rows.size());
  const std::int64_t cap = HighestAccepted(tape_seconds);
  if (cap < 0) return testing::SearchOutcome{0, 999999};
  if (n == 0) return Outcome(tape_seconds, 0, 1);  // combination 1 is the empty set
  const std::int64_t words = cap / 64 + 1;
  if (words * (n + 1) > most_words) return std::nullopt;
  std::vector<std::vector<std::uint64_t>> reach(static_cast<std::size_t>(n) + 1,
                                                std::vector<std::uint64_t>(static_cast<std::size_t>(words)));
  // Bit t of reach[k] is set when some subset of rows 1..k totals t; with no rows only 0 can be
  // made.
  reach[0][0] = 1;
  std::int64_t sum = 0;
  for (int k = 1; k <= n; ++k) {
    const std::vector<std::uint64_t>& in = reach[static_cast<std::size_t>(k - 1)];
    std::vector<std::uint64_t>& out = reach[static_cast<std::size_t>(k)];
    const std::int64_t w = rows[static_cast<std::size_t>(k - 1)];
    sum += w;
    const std::int64_t used = std::min(cap, sum) / 64 + 1;  // words that can hold a total of rows 1..k
    const std::int64_t q = w / 64;
    const int s = static_cast<int>(w % 64);
    for (std::int64_t i = 0; i < used; ++i) {
      std::uint64_t value = in[static_cast<std::size_t>(i)];
      if (i - q >= 0) value |= in[static_cast<std::size_t>(i - q)] << s;
      // Bits carried over from the word below; skipped when s is 0, since a shift by 64 is
      // undefined.
      if (s != 0 && i - q - 1 >= 0) value |= in[static_cast<std::size_t>(i - q - 1)] >> (64 - s);
      out[static_cast<std::size_t>(i)] = value;
    }
  }
  auto has = [&](int k, std::int64_t low, std::int64_t high) {
    low = std::max<std::int64_t>(low, 0);
    high = std::min(high, cap);
    for (std::int64_t t = low; t <= high; ++t) {
      if ((reach[static_cast<std::size_t>(k)][static_cast<std::size_t>(t / 64)] >> (t % 64)) & 1) return true;
    }
    return false;
  };
  std::int64_t best = -1;
  const std::vector<std::uint64_t>& all = reach[static_cast<std::size_t>(n)];
  for (std::int64_t i = words - 1; i >= 0 && best < 0; --i) {
    std::uint64_t value = all[static_cast<std::size_t>(i)];
    // The top word can hold totals above the cap: with cap % 64 = 61 the mask keeps bits 0 to 61.
    if (i == words - 1) value &= ~std::uint64_t{0} >> (63 - cap % 64);
    if (value != 0) best = i * 64 + 63 - std::countl_zero(value);
  }
  const std::int64_t low = LowestSameSecond(best);
  // The lowest combination: the lowest top row that can make the window with
  // rows below it, then from there down each row left out where possible.
  for (int top = 1; top <= n; ++top) {
    std::int64_t from = low - rows[static_cast<std::size_t>(top - 1)];
    std::int64_t to = best - rows[static_cast<std::size_t>(top - 1)];
    if (!has(top - 1, from, to)) continue;
    std::int32_t combination = std::int32_t{1} << (top - 1);
    for (int row = top - 1; row >= 1; --row) {
      // Rows 1..row can always make a total in from..to here, so a row the lower ones cannot do
      // without must be taken, and the window moves down by its length.
      if (has(row - 1, from, to)) continue;
      combination |= std::int32_t{1} << (row - 1);
      from -= rows[static_cast<std::size_t>(row - 1)];
      to -= rows[static_cast<std::size_t>(row - 1)];
    }
    return Outcome(tape_seconds, best, combination);
  }
  return testing::SearchOutcome{0, 999999};  // only the empty set fits
}

// Splits the rows into two halves, lists every subset total of each, and pairs the lists by
// walking one up and the other down.
testing::SearchOutcome HalvesSearch(const std::vector<std::int64_t>& rows, float tape_seconds) {
  const int n = static_cast<int>(rows.size());
  const int k = n / 2;
  const std::int64_t cap = HighestAccepted(tape_seconds);
  using Half = std::vector<std::pair<std::int64_t, std::int32_t>>;  // total, subset number
  // Sorted by doubling: each row merges the list with itself plus the row.
  auto half = [&](int first, int count) {
    Half totals{{0, 0}};
    for (int r = 0; r < count; ++r) {
      Half with_row(totals.size());
      for (std::size_t i = 0; i < totals.size(); ++i) {
        with_row[i] = {totals[i].first + rows[static_cast<std::size_t>(first + r)], totals[i].second | (std::int32_t{1} << r)};
      }
      // Adding the same length and a new high bit keeps the order, so a linear merge is enough and
      // no sort is needed.
      Half merged(2 * totals.size());
      std::merge(totals.begin(), totals.end(), with_row.begin(), with_row.end(), merged.begin());
      totals.swap(merged);
    }
    return totals;
  };
  const Half low = half(0, k);
  const Half high = half(k, n - k);
  const bool empty_low_alone = low.size() < 2 || low[1].first != 0;  // (0, 0) is the only low total 0

  // The best total of a combination other than the empty one.
  std::int64_t best = -1;
  std::size_t fit = low.size();
  // High totals rise, so the low totals that still fit only shrink, and `fit` never has to move
  // back up.
  for (const auto& [total, h] : high) {
    while (fit > 0 && low[fit - 1].first > cap - total) --fit;
    if (fit == 0) break;
    std::size_t top = fit;
    // Both halves empty would be the empty combination, which does not count unless there are no
    // rows.
    if (h == 0 && low[top - 1].first == 0 && empty_low_alone) --top;
    if (top > 0) best = std::max(best, total + low[top - 1].first);
  }
  if (best < 0) return n == 0 && cap >= 0 ? Outcome(tape_seconds, 0, 1) : testing::SearchOutcome{0, 999999};
  const std::int64_t window_low = LowestSameSecond(best);

  // The lowest high half with a low half in the window, then its lowest low half.
  std::int32_t lowest_high = std::numeric_limits<std::int32_t>::max();
  std::size_t from = low.size();
  std::size_t to = low.size();
  // Low entries from..to - 1 bring this high half into the window. The list is ordered by total,
  // not subset number, so the whole of it is scanned.
  for (const auto& [total, h] : high) {
    while (to > 0 && low[to - 1].first > best - total) --to;
    while (from > 0 && low[from - 1].first >= window_low - total) --from;
    std::size_t count = to > from ? to - from : 0;
    if (h == 0 && count > 0 && low[from] == std::pair<std::int64_t, std::int32_t>{0, 0}) --count;
    if (count > 0) lowest_high = std::min(lowest_high, h);
  }
  std::int64_t high_total = 0;
  for (const auto& [total, h] : high) {
    if (h == lowest_high) high_total = total;
  }
  // The high half forms the upper bits, so it is settled first: with k = 2, high 1 and low 2 give
  // 6, rows 2 and 3.
  std::int32_t lowest_low = std::numeric_limits<std::int32_t>::max();
  for (const auto& [total, l] : low) {
    if (lowest_high == 0 && l == 0) continue;
    if (total + high_total >= window_low && total + high_total <= best) lowest_low = std::min(lowest_low, l);
  }
  return Outcome(tape_seconds, best, (lowest_high << k) | lowest_low);
}

}  // namespace dubsort::bench
