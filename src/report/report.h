#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The lines that end the report of a plan beyond the DOS program's, and its
// plan: that the planner stopped at its time limit (`cut_short`), and the
// shortest tape for the `marked` tracks ("" for none up to C120), where known.
std::vector<std::string> PlanEndLines(bool cut_short, int marked, const std::optional<std::string>& shortest_tape);

// The side WorkTable row `row` went to: as the plan of both sides put it
// (kNone for a marked track left out), or by the search's flag.
Side SideOfRow(const Program& program, std::size_t row);

}  // namespace dubsort
