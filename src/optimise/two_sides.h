#pragma once

#include <cstdint>
#include <vector>

#include "optimise/sides_plan.h"

namespace dubsort {

// Fill both or balance in any order, exactly (see sides_plan.h): at most 99
// rows of lengths 0 and above, pins by row, `longest_fit` the longest side
// time that fits (HighestAcceptedTotal). The pins must hold (CheckPins).
SidesPlan PlanTwoSides(const std::vector<std::int64_t>& lengths, const std::vector<Side>& pins,
                       std::int64_t longest_fit, const TapeModel& tape, bool balance, const PlanLimits& limits);

}  // namespace dubsort
