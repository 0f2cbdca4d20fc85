#include <cstdio>
#include <exception>
#include <string>

#include "acquire/places/host_track_files.h"
#include "app/command_line.h"
#include "app/main_flow.h"
#include "app/plan_file.h"
#include "console/cp437.h"
#include "console/host_front_end.h"

int main(int argc, char** argv) {
  using namespace dubsort;
  const PlanOption plan = TakePlanOption(argc, argv);
  if (!plan.error.empty()) {
    std::fprintf(stderr, "dubsort: %s\nTry 'dubsort --help'.\n", plan.error.c_str());
    return 2;
  }
  const int count = static_cast<int>(plan.arguments.size());
  const char* const* arguments = plan.arguments.data();
  if (auto status = AnswerLinuxOptions(count, arguments)) return *status;
  const std::string command_line = JoinCommandLine(count, arguments);
  HostFrontEnd host = OpenHostFrontEnd();
  if (!host.front_end) {
    // The help needs no screen: a terminal that cannot show one gets it as text.
    if (host.terminal_unfit && AsksForHelp(command_line)) return PrintHelp();
    std::fputs(host.refusal.c_str(), stderr);
    return 1;
  }
  std::unique_ptr<FrontEnd>& front_end = host.front_end;
  std::unique_ptr<TrackFiles> files = OpenHostTrackFiles();
  Console console(*front_end);
  Program program{{}, console, *files, command_line};
  int status = 0;
  try {
    RunProgram(program);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& error) {
    front_end->Finish(console.screen(), 1);
    std::fprintf(stderr, "dubsort: %s\n", error.what());
    return 1;
  }
  front_end->Finish(console.screen(), status);
  for (const std::string& remark : program.remarks) std::fprintf(stderr, "dubsort: %s\n", PrintableUtf8(remark).c_str());
  if (!program.refusal.empty()) std::fprintf(stderr, "dubsort: %s\n", PrintableUtf8(program.refusal).c_str());
  if (plan.file) status = KeepPlan(program, *plan.file, status);
  return status;
}
