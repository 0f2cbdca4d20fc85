/*
 * Runs the program in-process and passes the final screen to Finish whether it returns (status 0)
 * or throws ProgramEnd.
 */
#include "support/run_program.h"

#include "app/main_flow.h"

namespace dubsort::testing {

int RunAsMain(TestProgram& run) {
  int status = 0;
  try {
    RunProgram(run.program);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  run.front_end.Finish(run.console.screen(), status);
  return status;
}

}  // namespace dubsort::testing
