#pragma once

#include "program/program.h"

namespace dubsort {

// The boxed, scrollable list on which the user marks the tracks to record
// (and, with the pin keys on, pins them to a side: Program::pins). ENTER
// returns with the screen cleared; ESC ends the program.
void SelectTracks(Program& program);

// Copies the marked tracks into WorkTable rows 1..SelectedCount and sums
// their times into RunningTotal.
void CollectSelectedTracks(Program& program);

}  // namespace dubsort
