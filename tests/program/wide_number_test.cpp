/*
 * Exercises an unsigned number wider than 64 bits where its two words meet, and the shares
 * computed from it. Sums, comparisons and bit operations are checked around bit 64 with powers of
 * two, whose results are known exactly. Shares scale a number from a range of 2^bits down to steps
 * of 0 to scale, and are checked against their inverse and, where it fits, plain 64-bit
 * arithmetic.
 */
#include "program/wide_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace dubsort {
namespace {

TEST(WideNumber, CarriesAndBorrowsAcrossTheWords) {
  const WideNumber top_of_low{~std::uint64_t{0}};
  EXPECT_EQ(top_of_low + WideNumber(1), WideNumber::Power(64));
  EXPECT_EQ(WideNumber::Power(64) - WideNumber(1), top_of_low);
  EXPECT_EQ(WideNumber::Power(99) + WideNumber::Power(99), WideNumber::Power(100));
  EXPECT_EQ((WideNumber::Power(100) - WideNumber(1)) + WideNumber(1), WideNumber::Power(100));
}

TEST(WideNumber, ComparesTheHighWordFirst) {
  EXPECT_LT(WideNumber{~std::uint64_t{0}}, WideNumber::Power(64));
  EXPECT_LT(WideNumber::Power(64), WideNumber::Power(64) + WideNumber(1));
  EXPECT_TRUE(WideNumber::Power(98).Below(99));
  EXPECT_FALSE(WideNumber::Power(99).Below(99));
}

TEST(WideNumber, BitsAreRowsFromTheLowest) {
  WideNumber rows;
  rows.Set(0).Set(63).Set(64).Set(98);
  for (int bit = 0; bit < 128; ++bit) EXPECT_EQ(rows.Has(bit), bit == 0 || bit == 63 || bit == 64 || bit == 98) << bit;
  EXPECT_EQ(rows.ClearedBelow(64), WideNumber::Power(64) | WideNumber::Power(98));
  EXPECT_EQ(rows.ClearedBelow(99), WideNumber{});
  EXPECT_EQ(rows.ClearedBelow(1), rows - WideNumber(1));
  EXPECT_EQ(rows.ClearedBelow(0), rows);
}

// Share and FirstReaching against each other and against whole-number
// arithmetic where the numbers fit in 64 bits: FirstReaching(p) is the
// first number whose share is p.
TEST(WideNumber, SharesAreExactAndFirstReachingIsTheirFirstNumber) {
  std::mt19937_64 random(99);
  for (const std::uint32_t scale : {70u, 100u}) {
    for (const int bits : {1, 7, 30, 45, 57, 64, 65, 98, 99}) {
      for (std::uint64_t part = 1; part <= scale; ++part) {
        const WideNumber first = WideNumber::FirstReaching(part, bits, scale);
        // At least, not equal: with 1 bit and scale 100 the number 1 already has share 50, so
        // parts 1 to 50 all begin there.
        EXPECT_GE(first.Share(bits, scale), part) << bits << " " << part;
        EXPECT_LT((first - WideNumber(1)).Share(bits, scale), part) << bits << " " << part;
      }
      EXPECT_EQ(WideNumber::Power(bits).Share(bits, scale), scale);
      // One short of all: a share below the whole, once there are more numbers than steps.
      if (bits >= 7) {
        // With 7 bits and scale 100, 127 * 100 / 128 is 99.2, cut to 99. With 1 bit it would be
        // 50.
        EXPECT_EQ((WideNumber::Power(bits) - WideNumber(1)).Share(bits, scale), scale - 1);
      }
      // The product below must fit in 64 bits: 57 bits and the 7 bits of scale 100 just do.
      if (bits > 57) continue;
      for (int round = 0; round < 100; ++round) {
        const std::uint64_t number = random() >> (64 - bits);
        EXPECT_EQ(WideNumber(number).Share(bits, scale), (number * scale) >> bits) << bits << " " << number;
      }
    }
  }
}

}  // namespace
}  // namespace dubsort
