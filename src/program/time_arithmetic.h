#pragma once

#include <cstdint>

#include "program/program.h"

namespace dubsort {

// Time units, as doubles: every expression that uses them is worked in
// double precision and rounded once, at its end.
inline constexpr double kSecondsPerMinute = 60;
inline constexpr double kHundredthsPerSecond = 100;
inline constexpr double kHundredthsPerMinute = kSecondsPerMinute * kHundredthsPerSecond;

// numerator / denominator rounded half to even, in integers: the one
// rounding of a quotient of lengths (samples to hundredths, frames to
// hundredths, milliseconds to hundredths). For a numerator of 0 or more and
// a denominator above 0 and below 2^62.
constexpr std::int64_t DivideHalfToEven(std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t quotient = numerator / denominator;
  const std::int64_t twice_rest = 2 * (numerator % denominator);
  return quotient + (twice_rest > denominator || (twice_rest == denominator && quotient % 2 == 1) ? 1 : 0);
}

// Adds one track's time to `total`, component by component without carrying
// (in single precision, as the total is kept); NormaliseTotal carries.
inline void AddToTotal(TimeTriple& total, float minutes, float seconds, float hundredths) {
  total.minutes += minutes;
  total.seconds += seconds;
  total.hundredths += hundredths;
}

// Carries RunningTotal's hundredths into seconds and seconds into minutes,
// setting NormalSeconds and NormalHundredths. Call once per fresh sum.
void NormaliseTotal(Program& program);

// SideOneSeconds := RunningTotal in whole seconds, rounded half to even.
void ComputeSideOneSeconds(Program& program);

// The fit test, after NormaliseTotal: the marked tracks fit on side one when
// their normalised time is strictly shorter than the tape side.
bool MarkedTracksFit(const ProgramState& state);

}  // namespace dubsort
