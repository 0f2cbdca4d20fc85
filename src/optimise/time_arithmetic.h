#pragma once

#include "app/program.h"

namespace dubsort {

// Carries RunningTotal's hundredths into seconds and seconds into minutes,
// setting NormalSeconds and NormalHundredths. Call once per fresh sum.
void NormaliseTotal(Program& program);

// SideOneSeconds := RunningTotal in whole seconds, rounded half to even.
void ComputeSideOneSeconds(Program& program);

// The fit test, after NormaliseTotal: the marked tracks fit on side one when
// their normalised time is strictly shorter than the tape side.
bool MarkedTracksFit(const ProgramState& state);

}  // namespace dubsort
