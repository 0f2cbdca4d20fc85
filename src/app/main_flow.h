#pragma once

#include "program/program.h"

namespace dubsort {

// The whole run: start values, command line, banner, the questions for the
// settings still missing, track acquisition, then ProcessTracks. Every way it
// ends is a ProgramEnd.
void RunProgram(Program& program);

// Clears the screen and prints the banner; leaves the colours at 7 on 0.
void ShowBanner(Program& program);

// From the tracks on: the track limit, the selection, the total, the fit test,
// the search and the report.
void ProcessTracks(Program& program);

}  // namespace dubsort
