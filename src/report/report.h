#pragma once

#include "program/program.h"

namespace dubsort {

// Prints the SIDE ONE and SIDE TWO track lists with their running times and,
// when side two is too long for its side, the shortage warning; then ends the
// program.
void PrintSideReport(Program& program);

// The shortage warning's test: the side whose normalised total is in
// RunningTotal (and NormalSeconds) is longer than a tape side.
bool SideTwoTooLong(const ProgramState& state);

}  // namespace dubsort
