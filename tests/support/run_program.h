#pragma once

#include "support/test_program.h"

namespace dubsort::testing {

// RunProgram on `run`, caught as main catches it; returns the exit status.
int RunAsMain(TestProgram& run);

}  // namespace dubsort::testing
