#pragma once

#include "program/program.h"

namespace dubsort {

// The search's progress indicators on row 20, one call per combination.
void ShowPercentProgress(Program& program);  // mode 1: the percentage
void ShowBarProgress(Program& program);      // mode 2: a 70-cell bar and the percentage
void ShowTrackProgress(Program& program);    // mode 3: one 0/1 digit per marked track

}  // namespace dubsort
