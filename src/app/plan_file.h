#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program/program.h"
#include "report/plan.h"

namespace dubsort {

// Why --plan FILE cannot be taken in this build (a .json plan without
// nlohmann/json); empty when it can.
std::string PlanFileError(const std::string& file);

// A FILE ending in ".json" (in either case) gets the plan as JSON.
bool IsJsonPlanFile(std::string_view file);

#ifdef DUBSORT_HAVE_JSON
// The plan as one JSON object, in the schema the man page documents.
std::string PlanJson(const TapePlan& plan);
#endif

// Writes `text` to `file` whole or not at all: into a temporary file in the
// same folder, then renamed over FILE. "-" is standard output. Returns the
// line for standard error when it cannot be done, else the empty text.
std::string WritePlanFile(const std::string& file, std::string_view text);

// After the run and after the front end has given the terminal back: writes
// the plan of a run that ended with an answer, and leaves FILE alone after
// any other end. Gives the exit status: `status`, or 1 (with one line on
// standard error) when the plan cannot be written.
int KeepPlan(const Program& program, const std::string& file, int status);

// The same for the tape's J-card (--card FILE, .pdf or .svg): made from the
// plan, with `title`, on A4 or letter paper.
int KeepCard(const Program& program, const std::string& file, const std::string& title, bool letter, int status);

}  // namespace dubsort
