#pragma once

#include <cstdint>
#include <vector>

#include "program/wide_number.h"

namespace dubsort {

// The totals low..high (whole units) that a set of reachable totals keeps;
// empty when high is below low.
struct Band {
  std::int64_t low = 0;
  std::int64_t high = -1;
};

// What it takes to keep a band as 64-bit words.
struct BandWords {
  explicit BandWords(const Band& band);
  std::int64_t first = 0;  // the word that holds `low`
  std::int64_t count = 0;
};

// Prefix k's totals, made from prefix k-1's (`in`) with and without a row of
// `units`, into `out`: one pass of shifted words. Totals below a band are
// taken not to matter, so each band's low must be at most the next one's low
// less the next row (or 0); a band's high may be anything.
void AddRowToBits(const std::uint64_t* in, const Band& in_band, std::uint64_t* out, const Band& out_band,
                  std::int64_t units);

// The highest total of a band's bits, or -1 when none is set.
std::int64_t HighestOfBits(const std::uint64_t* bits, const Band& band);

// Whether a band's bits hold a total in low..high; the range is cut to the band.
bool AnyOfBits(const std::uint64_t* bits, const Band& band, std::int64_t low, std::int64_t high);

// The totals that the subsets of rows 1..k reach, for every k = 0..count,
// each kept as bits within its own band (see AddRowToBits for what bands
// must keep). Row r's length in units is units[r-1].
class PrefixReach {
 public:
  // `storage` is the caller's scratch, grown when needed and reused: every
  // word is written before it is read.
  PrefixReach(const std::int64_t* units, std::vector<Band> bands, std::vector<std::uint64_t>& storage);

  int rows() const { return static_cast<int>(bands_.size()) - 1; }
  const Band& band(int k) const { return bands_[static_cast<std::size_t>(k)]; }

  bool Any(int k, std::int64_t low, std::int64_t high) const { return AnyOfBits(At(k), band(k), low, high); }
  std::int64_t Highest(int k) const { return HighestOfBits(At(k), band(k)); }

  // The lowest-numbered subset of rows 1..k with a total in low..high, which
  // must exist and lie within the bands: from row k down, a row is left out
  // whenever the rows below it can still make the total.
  WideNumber Lowest(int k, std::int64_t low, std::int64_t high) const;

 private:
  const std::uint64_t* At(int k) const { return words_ + offsets_[static_cast<std::size_t>(k)]; }

  const std::int64_t* units_;
  std::vector<Band> bands_;
  std::vector<std::int64_t> offsets_;
  std::uint64_t* words_;
};

// The highest total of rows 1..k within band k, for k = 0..count, built one
// prefix at a time in two buffers of the widest band; stops after the first
// k whose highest reaches `enough` (the rest stay -1).
std::vector<std::int64_t> HighestByPrefix(const std::int64_t* units, const std::vector<Band>& bands,
                                          std::int64_t enough, std::vector<std::uint64_t>& storage);

// The totals 0..high that subsets of the rows (lengths in units) reach, as
// the bits of one band.
std::vector<std::uint64_t> ReachedTotals(const std::vector<std::int64_t>& units, std::int64_t high);

}  // namespace dubsort
