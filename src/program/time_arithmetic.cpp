#include "program/time_arithmetic.h"

#include <cmath>
#include <cstdint>

namespace dubsort {
namespace {

// Rounds half to even, as every conversion to an integer does here. The sums
// are whole numbers far below 2^24, so the result always fits.
std::int32_t RoundToInt32(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

}  // namespace

void NormaliseTotal(Program& program) {
  ProgramState& s = program.state;
  TimeTriple& total = s.RunningTotal;
  s.HundredthsCarry = static_cast<float>(std::floor(total.hundredths / kHundredthsPerSecond));
  total.seconds = static_cast<float>(static_cast<double>(total.seconds) + s.HundredthsCarry);
  s.NormalHundredths = static_cast<float>(RoundToInt32(total.hundredths) % 100);
  s.SecondsCarry = static_cast<float>(std::floor(total.seconds / kSecondsPerMinute));
  total.minutes = static_cast<float>(static_cast<double>(total.minutes) + s.SecondsCarry);
  s.NormalSeconds = static_cast<std::int16_t>(RoundToInt32(total.seconds) % 60);
}

void ComputeSideOneSeconds(Program& program, std::int64_t extra) {
  const TimeTriple& total = program.state.RunningTotal;
  // The extra joins the hundredths, so that a plain tape's sum is worked as
  // it always was.
  const double hundredths = total.hundredths + static_cast<double>(extra);
  program.state.SideOneSeconds =
      RoundToInt32(total.minutes * kSecondsPerMinute + total.seconds + hundredths / kHundredthsPerSecond);
}

bool MarkedTracksFit(const ProgramState& state, std::int64_t extra) {
  // Compared in hundredths, so a side of 22.5 minutes is not filled by 22:50.
  // For whole-minute sides this is the same as comparing the whole minutes,
  // since seconds and hundredths stay below one minute.
  const double total = state.RunningTotal.minutes * kHundredthsPerMinute +
                       state.NormalSeconds * kHundredthsPerSecond + state.NormalHundredths + static_cast<double>(extra);
  return total < state.TapeMinutes * kHundredthsPerMinute;
}

}  // namespace dubsort
