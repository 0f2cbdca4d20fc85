#pragma once

#include <optional>
#include <string>

#include "program/program.h"
#include "report/plan.h"

namespace dubsort {

// Why --plan FILE cannot be taken in this build (a format whose library it
// lacks: a .json plan without nlohmann/json); empty when it can.
std::string PlanFileError(const std::string& file);

// After the run and after the front end has given the terminal back: writes
// `plan`, the plan of a run that ended with an answer (BuildTapePlan), in
// the format FILE's name picks (PlanFormatFor), and leaves FILE alone
// without one (after any other end). Written through the one writer of
// files (OutputFile), so never over a file the run read. False, with one
// line on standard error, when it cannot be written.
bool KeepPlan(const Program& program, const std::optional<TapePlan>& plan, const std::string& file);

// The same for the tape's J-card (--card FILE, .pdf or .svg): made from the
// plan, with `title`, on A4 or letter paper.
bool KeepCard(const Program& program, const std::optional<TapePlan>& plan, const std::string& file,
              const std::string& title, bool letter);

}  // namespace dubsort
