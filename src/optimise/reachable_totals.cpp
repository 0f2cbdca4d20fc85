/*
 * Finds which totals the subsets of a list of rows can reach, one bit per total. Total t sits at
 * bit t % 64 of word t / 64, and a band stores just the words from its low to its high.
 * AddRowToBits turns one prefix's bits into the next one's, and everything else builds on it:
 * PrefixReach keeps every prefix so that Lowest can walk back to an actual subset, while
 * HighestByPrefix and ReachedTotals need only the latest and alternate between two buffers.
 */
#include "optimise/reachable_totals.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

namespace dubsort {
namespace {

constexpr int kWordBits = 64;

bool Empty(const Band& band) { return band.high < band.low; }

}  // namespace

// A band 100..200 starts in word 1 and ends in word 3, so it takes 3 words. An empty band keeps a
// count of 0, which callers test before touching any word. The division expects totals of 0 or
// more.
BandWords::BandWords(const Band& band) {
  if (Empty(band)) return;
  first = band.low / kWordBits;
  count = band.high / kWordBits - first + 1;
}

void AddRowToBits(const std::uint64_t* in, const Band& in_band, std::uint64_t* out, const Band& out_band,
                  std::int64_t units) {
  const BandWords in_words(in_band);
  const BandWords out_words(out_band);
  if (out_words.count == 0) return;
  if (in_words.count == 0) {
    std::fill(out, out + out_words.count, std::uint64_t{0});
    return;
  }
  const std::int64_t in_first = in_words.first;
  const std::int64_t in_last = in_first + in_words.count - 1;
  const std::int64_t out_first = out_words.first;
  const std::int64_t out_last = out_first + out_words.count - 1;

  // The words of prefix k-1 without the row, zeros around them.
  const std::int64_t same_first = std::max(in_first, out_first);
  // Words of both bands line up on multiples of 64, so leaving the row out is a plain copy of the
  // words they share.
  const std::int64_t same_last = std::min(in_last, out_last);
  if (same_last < same_first) {
    std::fill(out, out + out_words.count, std::uint64_t{0});
  } else {
    std::fill(out, out + (same_first - out_first), std::uint64_t{0});
    std::copy(in + (same_first - in_first), in + (same_last + 1 - in_first), out + (same_first - out_first));
    std::fill(out + (same_last + 1 - out_first), out + out_words.count, std::uint64_t{0});
  }

  // Output word i takes bits [64i - u, 64i - u + 64) of the input: the low
  // part of input word i - q shifted up by s, the high part of word i - q - 1.
  const std::int64_t q = units / kWordBits;
  // For a row of 70 units q is 1 and s is 6: output word i gets word i - 1 moved up by 6, and in
  // its lowest 6 bits the top 6 of word i - 2.
  const int s = static_cast<int>(units % kWordBits);
  auto shifted = [&](std::uint64_t upper, std::uint64_t lower) {
    return (upper << s) | ((lower >> 1) >> (kWordBits - 1 - s));  // no shift by 64 when s is 0
  };
  auto input = [&](std::int64_t word) { return word < in_first || word > in_last ? 0 : in[word - in_first]; };
  // Between these bounds both input words exist, so the main loop reads them without a range test.
  const std::int64_t both_first = std::max(out_first, in_first + q + 1);
  const std::int64_t both_last = std::min(out_last, in_last + q);
  for (std::int64_t i = both_first; i <= both_last; ++i) {
    out[i - out_first] |= shifted(in[i - q - in_first], in[i - q - 1 - in_first]);
  }
  // When the input is a single word the loop above does not run, and these two words carry the
  // whole shifted copy.
  for (const std::int64_t i : {in_first + q, in_last + q + 1}) {  // the two words with one half outside
    if (i >= out_first && i <= out_last && (i < both_first || i > both_last)) {
      out[i - out_first] |= shifted(input(i - q), input(i - q - 1));
    }
  }
  // Whole words were copied and shifted, so bits just outside the band may be set. For 100..200
  // this clears bits 0 to 35 of the first word, and the next line keeps bits 0 to 8 of the last.
  out[0] &= ~std::uint64_t{0} << (out_band.low % kWordBits);
  out[out_words.count - 1] &= ~std::uint64_t{0} >> (kWordBits - 1 - out_band.high % kWordBits);
}

std::int64_t HighestOfBits(const std::uint64_t* bits, const Band& band) {
  const BandWords words(band);
  for (std::int64_t word = words.count - 1; word >= 0; --word) {
    // With first at 1 and only bit 2 set in that word, 61 leading zeros give 64 + 63 - 61 = 66.
    if (bits[word] != 0) return (words.first + word) * kWordBits + kWordBits - 1 - std::countl_zero(bits[word]);
  }
  return -1;
}

bool AnyOfBits(const std::uint64_t* bits, const Band& band, std::int64_t low, std::int64_t high) {
  low = std::max(low, band.low);
  high = std::min(high, band.high);
  if (low > high) return false;
  const std::int64_t first = BandWords(band).first;
  for (std::int64_t word = low / kWordBits; word <= high / kWordBits; ++word) {
    std::uint64_t value = bits[word - first];
    // Both masks apply to the same word when the range starts and ends in it.
    if (word == low / kWordBits) value &= ~std::uint64_t{0} << (low % kWordBits);
    if (word == high / kWordBits) value &= ~std::uint64_t{0} >> (kWordBits - 1 - high % kWordBits);
    if (value != 0) return true;
  }
  return false;
}

PrefixReach::PrefixReach(const std::int64_t* units, std::vector<Band> bands, std::vector<std::uint64_t>& storage)
    : units_(units), bands_(std::move(bands)) {
  std::int64_t words = 0;
  for (const Band& band : bands_) {
    offsets_.push_back(words);
    words += BandWords(band).count;
  }
  // The storage is sized for all prefixes before its address is taken; resizing it later could
  // move the words and leave words_ dangling.
  if (storage.size() < static_cast<std::size_t>(words)) storage.resize(static_cast<std::size_t>(words));
  words_ = storage.data();
  const BandWords first(bands_[0]);
  if (first.count > 0) {
    std::fill(words_, words_ + first.count, std::uint64_t{0});
    if (bands_[0].low <= 0) words_[0] = 1;  // rows 1..0 reach only 0
  }
  for (int k = 1; k <= rows(); ++k) {
    AddRowToBits(At(k - 1), band(k - 1), words_ + offsets_[static_cast<std::size_t>(k)], band(k), units_[k - 1]);
  }
}

// With rows of 2, 3 and 5 and a total of 5, row 3 is left out because rows 1 and 2 also make 5;
// then both are taken, giving bits 0 and 1. Each row taken lowers the range by its length, so the
// rows below need only make up the rest.
WideNumber PrefixReach::Lowest(int k, std::int64_t low, std::int64_t high) const {
  WideNumber subset;
  for (int row = k; row >= 1; --row) {
    if (Any(row - 1, low, high)) continue;
    subset.Set(row - 1);
    low -= units_[row - 1];
    high -= units_[row - 1];
  }
  return subset;
}

std::vector<std::int64_t> HighestByPrefix(const std::int64_t* units, const std::vector<Band>& bands,
                                          std::int64_t enough, std::vector<std::uint64_t>& storage) {
  std::int64_t widest = 0;
  for (const Band& band : bands) widest = std::max(widest, BandWords(band).count);
  if (storage.size() < static_cast<std::size_t>(2 * widest)) storage.resize(static_cast<std::size_t>(2 * widest));
  std::uint64_t* in = storage.data();
  std::uint64_t* out = in + widest;
  std::vector<std::int64_t> highest(bands.size(), -1);
  std::fill(in, in + BandWords(bands[0]).count, std::uint64_t{0});
  if (BandWords(bands[0]).count > 0 && bands[0].low <= 0) in[0] = 1;
  highest[0] = HighestOfBits(in, bands[0]);
  // Prefix k needs only prefix k - 1, so the buffers swap roles after each row. The test reads the
  // previous highest, so the prefix that reaches enough is still recorded.
  for (std::size_t k = 1; k < bands.size() && highest[k - 1] < enough; ++k) {
    AddRowToBits(in, bands[k - 1], out, bands[k], units[k - 1]);
    highest[k] = HighestOfBits(out, bands[k]);
    std::swap(in, out);
  }
  return highest;
}

std::vector<std::uint64_t> ReachedTotals(const std::vector<std::int64_t>& units, std::int64_t high) {
  const Band band{0, high};
  const auto words = static_cast<std::size_t>(BandWords(band).count);
  std::vector<std::uint64_t> in(words);
  std::vector<std::uint64_t> out(words);
  // The empty subset reaches 0. A negative high gives no words at all, and the result is then
  // empty.
  if (words > 0) in[0] = 1;
  for (const std::int64_t row : units) {
    // One band serves for every prefix: its low of 0 loses no smaller total that a later row could
    // build on.
    AddRowToBits(in.data(), band, out.data(), band, row);
    in.swap(out);
  }
  return in;
}

}  // namespace dubsort
