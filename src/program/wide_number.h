#pragma once

#include <compare>
#include <cstdint>

namespace dubsort {

// A whole number of up to 128 bits, unsigned: the combination numbers of up
// to 99 rows (row r is bit r - 1, as in Combination), which outgrow the
// state's 32-bit fields beyond 30 rows. Only what the search needs.
class WideNumber {
  __extension__ typedef unsigned __int128 Bits;

 public:
  constexpr WideNumber() = default;
  constexpr WideNumber(std::uint64_t value) : value_(value) {}  // implicit: any whole number is one

  // 2^bit, for bit 0..127.
  static constexpr WideNumber Power(int bit) { return Of(Bits{1} << bit); }

  constexpr bool Has(int bit) const { return ((value_ >> bit) & 1) != 0; }
  constexpr WideNumber& Set(int bit) {
    value_ |= Bits{1} << bit;
    return *this;
  }
  // Whether it is below 2^bits.
  constexpr bool Below(int bits) const { return bits >= 128 || value_ < Bits{1} << bits; }
  // The low 64 bits: the whole number when it is below 2^64.
  constexpr std::uint64_t Low() const { return static_cast<std::uint64_t>(value_); }

  constexpr WideNumber& operator+=(WideNumber other) {
    value_ += other.value_;
    return *this;
  }
  constexpr WideNumber& operator-=(WideNumber other) {
    value_ -= other.value_;
    return *this;
  }
  friend constexpr WideNumber operator+(WideNumber a, WideNumber b) { return a += b; }
  friend constexpr WideNumber operator-(WideNumber a, WideNumber b) { return a -= b; }
  friend constexpr WideNumber operator|(WideNumber a, WideNumber b) { return Of(a.value_ | b.value_); }
  // The high bits kept: bits 0..bits-1 cleared.
  constexpr WideNumber ClearedBelow(int bits) const {
    return bits >= 128 ? WideNumber() : Of(value_ >> bits << bits);
  }
  friend constexpr auto operator<=>(const WideNumber&, const WideNumber&) = default;

  // floor(this x scale / 2^bits), exactly: the share of 2^bits combinations
  // that this many make, for numbers below 2^96 and scales below 2^32.
  constexpr std::uint64_t Share(int bits, std::uint32_t scale) const {
    return static_cast<std::uint64_t>(value_ * scale >> bits);
  }

  // The first number whose Share of 2^bits reaches `part`: ceil(part x 2^bits / scale).
  static constexpr WideNumber FirstReaching(std::uint64_t part, int bits, std::uint32_t scale) {
    return Of(((Bits{part} << bits) + scale - 1) / scale);
  }

 private:
  static constexpr WideNumber Of(Bits value) {
    WideNumber number;
    number.value_ = value;
    return number;
  }

  Bits value_ = 0;
};

}  // namespace dubsort
