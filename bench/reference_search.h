#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "support/literal_search.h"

namespace dubsort::bench {

// Two plain exact searches to measure the product's against, each giving the
// winner of trying combinations 1..2^n in order (rows in hundredths, row r at
// index r-1; starting from a best shortfall of 999999 and combination 0).

// Reachable totals as bits: one full set per prefix of the rows, up to the
// highest accepted total, and the lowest combination read off from the top
// row down. Gives up (nullopt) beyond `most_words` words of bits in all.
std::optional<testing::SearchOutcome> BitsetSearch(const std::vector<std::int64_t>& rows, float tape_seconds,
                                                   std::int64_t most_words);

// Meet in the middle: the totals of both halves (subset number and total)
// sorted (by merging, one row at a time), and swept against each other with
// two pointers.
testing::SearchOutcome HalvesSearch(const std::vector<std::int64_t>& rows, float tape_seconds);

}  // namespace dubsort::bench
