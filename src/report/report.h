#pragma once

#include "program/program.h"
#include "program/time_arithmetic.h"

namespace dubsort {

// Prints the SIDE ONE and SIDE TWO track lists with their running times and,
// when side two is too long for its side, the shortage warning; then ends the
// program.
void PrintSideReport(Program& program);

// The shortage warning's test: the side whose normalised total is in
// RunningTotal (and NormalSeconds) is longer than a tape side.
bool SideTwoTooLong(const ProgramState& state);

// The same test of a side's normalised time.
bool RunsOverTheSide(const NormalTime& time, float tape_minutes);

// The side WorkTable row `row` went to: as the plan of both sides put it
// (kNone for a marked track left out), or by the search's flag.
Side SideOfRow(const Program& program, std::size_t row);

}  // namespace dubsort
