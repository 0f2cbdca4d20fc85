#pragma once

#include "program/program.h"

namespace dubsort {

// Whether the sides are planned by PlanBothSides rather than the DOS search:
// another fill, the list's order kept, or a marked track pinned.
bool PlansBothSides(const Program& program);

// After the selection: pins that cannot hold end the run with one line that
// names the side and by how much (or the pins out of the list's order),
// status 1.
void CheckPinnedTracks(Program& program);

// Plans the WorkTable rows on the two sides as the fill, the order, the pins
// and the tape ask, within 2 s: row_sides and SideOneFlags for the rows, and
// plan_cut_short when the time ran out. ESC cancels as it cancels the search;
// the screen is cleared for the report.
void PlanBothSides(Program& program);

// shortest_tape := the shortest tape one can buy that holds every marked
// track on its two sides, with this leader, gap, order and pins.
void FindShortestTape(Program& program);

}  // namespace dubsort
