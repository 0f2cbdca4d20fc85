#pragma once

#include <cstdint>
#include <string>

#include "program/program.h"

namespace dubsort {

// Time units, as doubles: every expression that uses them is worked in
// double precision and rounded once, at its end.
inline constexpr double kSecondsPerMinute = 60;
inline constexpr double kHundredthsPerSecond = 100;
inline constexpr double kHundredthsPerMinute = kSecondsPerMinute * kHundredthsPerSecond;

// `value` x `times` / `per` rounded to the nearest whole number, a half to
// the even one: the one such division of the program (samples to
// hundredths, CD frames to hundredths). In integers, so that no float rounds
// first, for any value >= 0, times >= 0 and per > 0; a result beyond int64
// is int64's largest.
std::int64_t ScaleHalfToEven(std::int64_t value, std::int64_t times, std::int64_t per);

// Hundredths of a second as "m:ss.hh" (minutes as many as there are), the
// way a reason for the user names a time.
std::string HundredthsText(std::int64_t hundredths);

// A WorkTable row's time in hundredths.
std::int64_t RowHundredths(const WorkRow& row);

// Adds one track's time to `total`, component by component without carrying
// (in single precision, as the total is kept); NormaliseTotal carries.
inline void AddToTotal(TimeTriple& total, float minutes, float seconds, float hundredths) {
  total.minutes += minutes;
  total.seconds += seconds;
  total.hundredths += hundredths;
}

// A raw sum carried: its whole minutes, its seconds 0..59 and hundredths
// 0..99, and the carries out of the hundredths and the seconds.
struct NormalTime {
  float minutes = 0;
  std::int16_t seconds = 0;
  float hundredths = 0;
  float hundredths_carry = 0;
  float seconds_carry = 0;
};

// The carrying of NormaliseTotal on any sum: `total`'s minutes become the
// whole minutes, its seconds take in the carried seconds; the rest is given.
NormalTime Normalise(TimeTriple& total);

// Carries RunningTotal's hundredths into seconds and seconds into minutes,
// setting NormalSeconds and NormalHundredths. Call once per fresh sum.
void NormaliseTotal(Program& program);

// SideOneSeconds := RunningTotal in whole seconds, rounded half to even;
// `extra` hundredths of tape (TapeModel::Extra) are added before rounding.
void ComputeSideOneSeconds(Program& program, std::int64_t extra = 0);

// The fit test, after NormaliseTotal: the marked tracks fit on side one when
// their normalised time (the tape a leader and gaps take included) is
// strictly shorter than the tape side.
bool MarkedTracksFit(const ProgramState& state);

// Adds the tape a side of `tracks` tracks takes beyond their music (the
// leader, and a gap between two tracks) to `total`'s hundredths, so that
// NormaliseTotal gives the side's whole time.
inline void AddTapeToTotal(TimeTriple& total, const TapeModel& tape, std::int64_t tracks) {
  AddToTotal(total, 0, 0, static_cast<float>(tape.Extra(tracks)));
}

}  // namespace dubsort
