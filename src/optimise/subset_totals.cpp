#include "optimise/subset_totals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>

namespace dubsort {
namespace {

constexpr int kMostRows = 30;
constexpr int kWordBits = 64;

// The reachable totals as bits take at most this many words (768 KB) in all;
// beyond that, or where sorting the halves costs less, the halves are used.
constexpr std::int64_t kMostBitWords = std::int64_t{96} << 10;
// One total of a half (merged in, swept twice) costs about as much as this
// many words of bits (shifted, or'ed and stored), measured from 20 to 30 rows.
constexpr std::int64_t kHalfTotalPerWords = 11;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return quotient * divisor > value ? quotient - 1 : quotient;
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) { return -FloorDiv(-value, divisor); }

// ---- Reachable totals as bits -------------------------------------------------

// The totals of rows 1..k that can still matter, as bits low..high (in units),
// stored from the word that holds `low`.
struct Band {
  std::int64_t low = 0;
  std::int64_t high = 0;
  std::int64_t first_word = 0;
  std::int64_t words = 0;
  std::int64_t offset = 0;  // where its words start in the scratch
};

struct BitsPlan {
  std::array<std::int64_t, kMostRows + 1> units{};  // row k's length in units at index k-1
  std::array<Band, kMostRows + 1> bands{};          // by prefix length k = 0..rows
  std::int64_t cap = 0;                             // in units, from the base
  std::int64_t words = 0;
};

// Which totals of each prefix are worth keeping. A total that is reached by
// the greedy fill (longest rows first) gives a floor: the best second is no
// lower than its second, so a total of rows 1..k below that floor minus all
// of rows k+1..n can never grow into the answer, and one above the cap never
// shrinks into it.
BitsPlan PlanBits(const std::vector<std::int64_t>& rows, std::int64_t unit, int free_rows, std::int64_t base,
                  std::int64_t cap) {
  BitsPlan plan;
  plan.cap = FloorDiv(cap - base, unit);
  std::array<std::int64_t, kMostRows + 1> prefix{};  // the units of rows 1..k
  for (int k = 1; k <= free_rows; ++k) {
    plan.units[static_cast<std::size_t>(k - 1)] = rows[static_cast<std::size_t>(k - 1)] / unit;
    prefix[static_cast<std::size_t>(k)] = prefix[static_cast<std::size_t>(k - 1)] + plan.units[static_cast<std::size_t>(k - 1)];
  }
  std::array<std::int64_t, kMostRows> longest_first = {};
  std::copy_n(plan.units.begin(), free_rows, longest_first.begin());
  std::sort(longest_first.begin(), longest_first.begin() + free_rows, std::greater<>());
  std::int64_t filled = 0;
  for (int i = 0; i < free_rows; ++i) {
    if (filled + longest_first[static_cast<std::size_t>(i)] <= plan.cap) filled += longest_first[static_cast<std::size_t>(i)];
  }
  const std::int64_t floor_total = LowestTotalRoundingTo(RoundedSeconds(base + filled * unit));
  const std::int64_t floor = std::clamp<std::int64_t>(CeilDiv(floor_total - base, unit), 0, filled);
  const std::int64_t all = prefix[static_cast<std::size_t>(free_rows)];
  for (int k = 0; k <= free_rows; ++k) {
    Band& band = plan.bands[static_cast<std::size_t>(k)];
    band.low = std::max<std::int64_t>(0, floor - (all - prefix[static_cast<std::size_t>(k)]));
    band.high = std::min(plan.cap, prefix[static_cast<std::size_t>(k)]);
    band.first_word = band.low / kWordBits;
    band.words = band.high / kWordBits - band.first_word + 1;
    band.offset = plan.words;
    plan.words += band.words;
  }
  return plan;
}

class PrefixBits {
 public:
  PrefixBits(const BitsPlan& plan, std::uint64_t* words) : plan_(plan), words_(words) {}

  void Build(int rows) {
    At(0)[0] = 1;  // rows 1..0 reach only 0
    for (int k = 1; k <= rows; ++k) AddRow(k);
  }

  // The highest total of rows 1..k in their band.
  std::int64_t Highest(int k) const {
    const Band& band = plan_.bands[static_cast<std::size_t>(k)];
    const std::uint64_t* bits = At(k);
    for (std::int64_t word = band.words - 1; word >= 0; --word) {
      if (bits[word] != 0) return (band.first_word + word) * kWordBits + kWordBits - 1 - std::countl_zero(bits[word]);
    }
    return -1;
  }

  // Whether rows 1..k reach a total in low..high; the range must not reach
  // below the band, where totals are not kept.
  bool Any(int k, std::int64_t low, std::int64_t high) const {
    const Band& band = plan_.bands[static_cast<std::size_t>(k)];
    low = std::max(low, band.low);
    high = std::min(high, band.high);
    if (low > high) return false;
    const std::uint64_t* bits = At(k);
    for (std::int64_t word = low / kWordBits; word <= high / kWordBits; ++word) {
      std::uint64_t value = bits[word - band.first_word];
      if (word == low / kWordBits) value &= ~std::uint64_t{0} << (low % kWordBits);
      if (word == high / kWordBits) value &= ~std::uint64_t{0} >> (kWordBits - 1 - high % kWordBits);
      if (value != 0) return true;
    }
    return false;
  }

  // The lowest-numbered subset of rows 1..k with a total in low..high, which
  // must exist: from row k down, a row is left out whenever the rows below it
  // can still make the total.
  std::int32_t Lowest(int k, std::int64_t low, std::int64_t high) const {
    std::int32_t subset = 0;
    for (int row = k; row >= 1; --row) {
      if (Any(row - 1, low, high)) continue;
      subset |= std::int32_t{1} << (row - 1);
      low -= plan_.units[static_cast<std::size_t>(row - 1)];
      high -= plan_.units[static_cast<std::size_t>(row - 1)];
    }
    return subset;
  }

 private:
  std::uint64_t* At(int k) { return words_ + plan_.bands[static_cast<std::size_t>(k)].offset; }
  const std::uint64_t* At(int k) const { return words_ + plan_.bands[static_cast<std::size_t>(k)].offset; }

  // Prefix k: prefix k-1 with and without row k, in one pass of shifted words.
  void AddRow(int k) {
    const Band& in_band = plan_.bands[static_cast<std::size_t>(k - 1)];
    const Band& out_band = plan_.bands[static_cast<std::size_t>(k)];
    const std::uint64_t* in = At(k - 1);
    std::uint64_t* out = At(k);
    const std::int64_t in_first = in_band.first_word;
    const std::int64_t in_last = in_first + in_band.words - 1;
    const std::int64_t out_first = out_band.first_word;
    const std::int64_t out_last = out_first + out_band.words - 1;

    // The words of prefix k-1 without the row, zeros around them.
    const std::int64_t same_first = std::max(in_first, out_first);
    const std::int64_t same_last = std::max(std::min(in_last, out_last), same_first - 1);
    std::fill(out, out + (same_first - out_first), std::uint64_t{0});
    std::copy(in + (same_first - in_first), in + (same_last + 1 - in_first), out + (same_first - out_first));
    std::fill(out + (same_last + 1 - out_first), out + out_band.words, std::uint64_t{0});

    // Output word i takes bits [64i - u, 64i - u + 64) of the input: the low
    // part of input word i - q shifted up by s, the high part of word i - q - 1.
    const std::int64_t u = plan_.units[static_cast<std::size_t>(k - 1)];
    const std::int64_t q = u / kWordBits;
    const int s = static_cast<int>(u % kWordBits);
    auto shifted = [&](std::uint64_t upper, std::uint64_t lower) {
      return (upper << s) | ((lower >> 1) >> (kWordBits - 1 - s));  // no shift by 64 when s is 0
    };
    auto input = [&](std::int64_t word) { return word < in_first || word > in_last ? 0 : in[word - in_first]; };
    const std::int64_t both_first = std::max(out_first, in_first + q + 1);
    const std::int64_t both_last = std::min(out_last, in_last + q);
    for (std::int64_t i = both_first; i <= both_last; ++i) {
      out[i - out_first] |= shifted(in[i - q - in_first], in[i - q - 1 - in_first]);
    }
    for (const std::int64_t i : {in_first + q, in_last + q + 1}) {  // the two words with one half outside
      if (i >= out_first && i <= out_last && (i < both_first || i > both_last)) {
        out[i - out_first] |= shifted(input(i - q), input(i - q - 1));
      }
    }
    out[0] &= ~std::uint64_t{0} << (out_band.low % kWordBits);
    out[out_band.words - 1] &= ~std::uint64_t{0} >> (kWordBits - 1 - out_band.high % kWordBits);
  }

  const BitsPlan& plan_;
  std::uint64_t* words_;
};

std::optional<SubsetChoice> BitsBest(const BitsPlan& plan, std::int64_t unit, int free_rows, std::int64_t base,
                                     bool with_empty, std::uint64_t* scratch) {
  PrefixBits bits(plan, scratch);
  bits.Build(free_rows);
  const std::int64_t best = bits.Highest(free_rows);
  if (best < 0) return std::nullopt;  // not reached: the greedy fill's total is in the band
  const std::int64_t total = base + best * unit;
  const std::int64_t high = best;
  const std::int64_t low = CeilDiv(LowestTotalRoundingTo(RoundedSeconds(total)) - base, unit);
  if (with_empty || low > 0) return SubsetChoice{total, bits.Lowest(free_rows, low, high)};
  // The empty subset is in the window but does not count: the lowest other
  // one has the lowest top row, and below it the lowest subset.
  for (int top = 1; top <= free_rows; ++top) {
    const std::int64_t u = plan.units[static_cast<std::size_t>(top - 1)];
    if (!bits.Any(top - 1, low - u, high - u)) continue;
    return SubsetChoice{total, (std::int32_t{1} << (top - 1)) | bits.Lowest(top - 1, low - u, high - u)};
  }
  // Only the empty subset is not above the cap: every row is longer.
  return std::nullopt;
}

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
  std::array<std::int64_t, kMostRows> step{};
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
      return SubsetChoice{base + best, static_cast<std::int32_t>((lowest_high << low_rows) | static_cast<std::int64_t>(l))};
    }
  }
  return std::nullopt;  // not reached: the sweep found this high half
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

SubsetTotals::SubsetTotals(std::vector<std::int64_t> row_hundredths) : rows_(std::move(row_hundredths)) {
  unit_ = 0;
  for (std::int64_t& row : rows_) {
    row = std::max<std::int64_t>(row, 0);  // a track's length; never negative
    unit_ = std::gcd(unit_, row);
  }
  if (unit_ == 0) unit_ = 1;
  // A half has at most 15 rows; 15 tracks of the longest length one can type
  // (32767:59) stay below 2^32 hundredths, so this takes other rows than tracks.
  std::vector<std::int64_t> longest = rows_;
  std::sort(longest.begin(), longest.end(), std::greater<>());
  longest.resize(std::min<std::size_t>(longest.size(), (kMostRows + 1) / 2));
  wide_totals_ = std::accumulate(longest.begin(), longest.end(), std::int64_t{0}) > std::numeric_limits<std::uint32_t>::max();
}

std::optional<SubsetChoice> SubsetTotals::Best(std::int32_t last, std::int64_t cap) {
  // 0..last as blocks, lowest numbers first: for each bit b set in last + 1,
  // the numbers that share last + 1's bits above b and have bit b clear.
  const std::int64_t end = std::int64_t{last} + 1;
  std::optional<SubsetChoice> best;
  for (int b = kMostRows; b >= 0; --b) {
    if (((end >> b) & 1) == 0) continue;
    const std::int64_t fixed = (end >> (b + 1)) << (b + 1);
    std::int64_t base = 0;
    for (int row = b + 2; row <= static_cast<int>(rows_.size()); ++row) {
      if ((fixed >> (row - 1)) & 1) base += rows_[static_cast<std::size_t>(row - 1)];
    }
    const auto found = BestOfBlock(b, base, cap, fixed != 0);  // combination 0 is never tried
    if (found && (!best || RoundedSeconds(found->total) > RoundedSeconds(best->total))) {
      best = SubsetChoice{found->total, static_cast<std::int32_t>(fixed | found->combination)};
    }
  }
  return best;
}

std::optional<SubsetChoice> SubsetTotals::BestOfBlock(int free_rows, std::int64_t base, std::int64_t cap,
                                                      bool with_empty) {
  if (cap < base) return std::nullopt;  // every total of the block is at least its base
  if (free_rows == 0) return with_empty ? std::optional<SubsetChoice>(SubsetChoice{base, 0}) : std::nullopt;
  const BitsPlan plan = PlanBits(rows_, unit_, free_rows, base, cap);
  const std::int64_t half_totals = (std::int64_t{1} << (free_rows / 2)) + (std::int64_t{1} << (free_rows - free_rows / 2));
  if (plan.words <= kMostBitWords && plan.words <= half_totals * kHalfTotalPerWords) {
    if (bits_size_ < static_cast<std::size_t>(plan.words)) {
      bits_size_ = static_cast<std::size_t>(plan.words);
      bits_.reset(new std::uint64_t[bits_size_]);
    }
    return BitsBest(plan, unit_, free_rows, base, with_empty, bits_.get());
  }
  if (wide_totals_) return HalvesBest<std::int64_t>(rows_, free_rows, base, cap, with_empty, wide_);
  return HalvesBest<std::uint32_t>(rows_, free_rows, base, cap, with_empty, narrow_);
}

}  // namespace dubsort
