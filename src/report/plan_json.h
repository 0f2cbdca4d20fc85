#pragma once

#include "report/plan.h"

namespace dubsort {

// The JSON row of PlanFormats: from plan_json.cpp with nlohmann/json, from
// plan_json_none.cpp (not available) without it.
PlanFormat JsonPlanFormat();

}  // namespace dubsort
