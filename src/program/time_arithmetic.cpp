#include "program/time_arithmetic.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace dubsort {
namespace {

// Rounds half to even, as every conversion to an integer does here. The sums
// are whole numbers far below 2^24, so the result always fits.
std::int32_t RoundToInt32(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

}  // namespace

std::int64_t ScaleHalfToEven(std::int64_t value, std::int64_t times, std::int64_t per) {
  if (value <= 0 || times <= 0 || per <= 0) return 0;
  // The product is below 2^126, so nothing overflows on the way.
  __extension__ typedef unsigned __int128 Wide;
  const Wide product = static_cast<Wide>(value) * static_cast<Wide>(times);
  const auto divisor = static_cast<Wide>(per);
  Wide result = product / divisor;
  const Wide twice_remainder = product % divisor * 2;
  if (twice_remainder > divisor || (twice_remainder == divisor && result % 2 == 1)) ++result;
  constexpr auto kMost = static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(result < kMost ? result : kMost);
}

std::int64_t RowHundredths(const WorkRow& row) {
  return std::llround(row[kRowMinutes] * kHundredthsPerMinute + row[kRowSeconds] * kHundredthsPerSecond +
                      row[kRowHundredths]);
}

std::string HundredthsText(std::int64_t hundredths) {
  if (hundredths < 0) hundredths = 0;
  const std::int64_t seconds = hundredths / 100 % 60, part = hundredths % 100;
  return std::to_string(hundredths / 6000) + (seconds < 10 ? ":0" : ":") + std::to_string(seconds) +
         (part < 10 ? ".0" : ".") + std::to_string(part);
}

NormalTime Normalise(TimeTriple& total) {
  NormalTime normal;
  normal.hundredths_carry = static_cast<float>(std::floor(total.hundredths / kHundredthsPerSecond));
  total.seconds = static_cast<float>(static_cast<double>(total.seconds) + normal.hundredths_carry);
  normal.hundredths = static_cast<float>(RoundToInt32(total.hundredths) % 100);
  normal.seconds_carry = static_cast<float>(std::floor(total.seconds / kSecondsPerMinute));
  total.minutes = static_cast<float>(static_cast<double>(total.minutes) + normal.seconds_carry);
  normal.seconds = static_cast<std::int16_t>(RoundToInt32(total.seconds) % 60);
  normal.minutes = total.minutes;
  return normal;
}

void NormaliseTotal(Program& program) {
  ProgramState& s = program.state;
  const NormalTime normal = Normalise(s.RunningTotal);
  s.HundredthsCarry = normal.hundredths_carry;
  s.NormalHundredths = normal.hundredths;
  s.SecondsCarry = normal.seconds_carry;
  s.NormalSeconds = normal.seconds;
}

void ComputeSideOneSeconds(Program& program, std::int64_t extra) {
  const TimeTriple& total = program.state.RunningTotal;
  // The extra joins the hundredths, so that a plain tape's sum is worked as
  // it always was.
  const double hundredths = total.hundredths + static_cast<double>(extra);
  program.state.SideOneSeconds =
      RoundToInt32(total.minutes * kSecondsPerMinute + total.seconds + hundredths / kHundredthsPerSecond);
}

bool MarkedTracksFit(const ProgramState& state) {
  // Compared in hundredths, so a side of 22.5 minutes is not filled by 22:50.
  // For whole-minute sides this is the same as comparing the whole minutes,
  // since seconds and hundredths stay below one minute.
  const double total = state.RunningTotal.minutes * kHundredthsPerMinute +
                       state.NormalSeconds * kHundredthsPerSecond + state.NormalHundredths;
  return total < state.TapeMinutes * kHundredthsPerMinute;
}

}  // namespace dubsort
