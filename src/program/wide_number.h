#pragma once

#include <compare>
#include <initializer_list>
#include <cstdint>

namespace dubsort {

// A whole number of up to 128 bits, unsigned: the combination numbers of up
// to 99 rows (row r is bit r - 1, as in Combination), which outgrow the
// state's 32-bit fields beyond 30 rows. Only what the search needs.
class WideNumber {
 public:
  constexpr WideNumber() = default;
  constexpr WideNumber(std::uint64_t value) : low_(value) {}  // implicit: any whole number is one

  // 2^bit, for bit 0..127.
  static constexpr WideNumber Power(int bit) {
    WideNumber power;
    return power.Set(bit);
  }

  constexpr bool Has(int bit) const { return ((bit < 64 ? low_ >> bit : high_ >> (bit - 64)) & 1) != 0; }
  constexpr WideNumber& Set(int bit) {
    (bit < 64 ? low_ : high_) |= std::uint64_t{1} << (bit % 64);
    return *this;
  }
  // Whether it is below 2^bits.
  constexpr bool Below(int bits) const { return *this < Power(bits); }
  // The low 64 bits: the whole number when it is below 2^64.
  constexpr std::uint64_t Low() const { return low_; }

  constexpr WideNumber& operator+=(WideNumber other) {
    const std::uint64_t low = low_ + other.low_;
    high_ += other.high_ + (low < low_ ? 1 : 0);
    low_ = low;
    return *this;
  }
  constexpr WideNumber& operator-=(WideNumber other) {
    const std::uint64_t low = low_ - other.low_;
    high_ -= other.high_ + (low > low_ ? 1 : 0);
    low_ = low;
    return *this;
  }
  friend constexpr WideNumber operator+(WideNumber a, WideNumber b) { return a += b; }
  friend constexpr WideNumber operator-(WideNumber a, WideNumber b) { return a -= b; }
  friend constexpr WideNumber operator|(WideNumber a, WideNumber b) {
    a.low_ |= b.low_;
    a.high_ |= b.high_;
    return a;
  }
  // The high bits kept: bits 0..bits-1 cleared.
  constexpr WideNumber ClearedBelow(int bits) const {
    WideNumber high = *this;
    if (bits >= 64) {
      high.low_ = 0;
      high.high_ &= bits >= 128 ? 0 : ~std::uint64_t{0} << (bits - 64);
    } else {
      high.low_ &= ~std::uint64_t{0} << bits;
    }
    return high;
  }
  friend constexpr auto operator<=>(const WideNumber&, const WideNumber&) = default;  // the high word first

  // floor(this x scale / 2^bits), exactly: the share of 2^bits combinations
  // that this many make, for numbers below 2^96 and scales below 2^32.
  constexpr std::uint64_t Share(int bits, std::uint32_t scale) const {
    // The product needs at most 32 bits more than the number: done in
    // 32-bit pieces of the low word.
    const std::uint64_t low_part = (low_ & 0xFFFFFFFF) * scale;
    const std::uint64_t high_part = (low_ >> 32) * scale;
    WideNumber product;
    product.low_ = low_part + (high_part << 32);
    product.high_ = high_ * scale + (high_part >> 32) + (product.low_ < low_part ? 1 : 0);
    return product.ShiftedDown(bits).low_;
  }

  // The first number whose Share of 2^bits reaches `part`: ceil(part x 2^bits / scale).
  static constexpr WideNumber FirstReaching(std::uint64_t part, int bits, std::uint32_t scale) {
    WideNumber numerator;
    numerator.low_ = part;
    numerator = numerator.ShiftedUp(bits) + WideNumber(scale - 1);
    // Long division by a divisor below 2^32, a 32-bit piece at a time.
    WideNumber quotient;
    quotient.high_ = numerator.high_ / scale;
    std::uint64_t rest = numerator.high_ % scale;
    for (const int shift : {32, 0}) {
      const std::uint64_t piece = (rest << 32) | ((numerator.low_ >> shift) & 0xFFFFFFFF);
      quotient.low_ |= (piece / scale) << shift;
      rest = piece % scale;
    }
    return quotient;
  }

 private:
  constexpr WideNumber ShiftedDown(int bits) const {
    WideNumber shifted;
    if (bits >= 64) {
      shifted.low_ = bits >= 128 ? 0 : high_ >> (bits - 64);
    } else if (bits > 0) {
      shifted.low_ = (low_ >> bits) | (high_ << (64 - bits));
      shifted.high_ = high_ >> bits;
    } else {
      shifted = *this;
    }
    return shifted;
  }
  constexpr WideNumber ShiftedUp(int bits) const {
    WideNumber shifted;
    if (bits >= 64) {
      shifted.high_ = bits >= 128 ? 0 : low_ << (bits - 64);
    } else if (bits > 0) {
      shifted.high_ = (high_ << bits) | (low_ >> (64 - bits));
      shifted.low_ = low_ << bits;
    } else {
      shifted = *this;
    }
    return shifted;
  }

  std::uint64_t high_ = 0;  // declared first: the defaulted comparison compares it first
  std::uint64_t low_ = 0;
};

}  // namespace dubsort
