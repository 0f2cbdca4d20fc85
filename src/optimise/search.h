#pragma once

#include "program/program.h"

namespace dubsort {

// Tries every combination of the WorkTable rows (1 to 2^n, in order) and
// leaves the one that fills side one best, strictly below the side, decoded
// in SideOneFlags with the screen cleared. ESC ends the program.
void SearchSideOne(Program& program);

// ESC during a search: the cancellation line, and the end.
[[noreturn]] void CancelSearch(Console& con);

// SideOneFlags entries 1..n := the rows of combination number Combination.
void DecodeCombination(Program& program);

}  // namespace dubsort
