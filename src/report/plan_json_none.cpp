// The plan formats of a build without nlohmann/json: plain text only.
#include "report/plan_json.h"

namespace dubsort {

PlanFormat JsonPlanFormat() { return {".json", nullptr, false, "JSON", "nlohmann/json"}; }

}  // namespace dubsort
