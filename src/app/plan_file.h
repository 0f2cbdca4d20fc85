#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/program.h"

namespace dubsort {

// --plan FILE (or --plan=FILE) as the command line gave it.
struct PlanOption {
  std::vector<const char*> arguments;  // argv without the option and its FILE, the program's name first
  std::optional<std::string> file;     // the last FILE given; "-" is standard output
  std::string error;                   // why the command line cannot be taken; empty when it can
};

// Takes every --plan and its FILE out of the arguments, so that a FILE such
// as "/tmp/d:x" is never read as a DOS option. A FILE whose format this
// build cannot write (PlanFormatFor) is an error.
PlanOption TakePlanOption(int argc, const char* const* argv);

// After the run and after the front end has given the terminal back: writes
// the plan of a run that ended with an answer, in the format FILE's name
// picks, through the one writer of files (OutputFile: never over a file the
// run read), and leaves FILE alone after any other end. False, with one
// line on standard error, when the plan cannot be written.
bool KeepPlan(const Program& program, const std::string& file);

}  // namespace dubsort
