#include <cstdio>
#include <exception>

#include "acquire/host_track_files.h"
#include "app/command_line.h"
#include "app/main_flow.h"
#include "console/host_front_end.h"

int main(int argc, char** argv) {
  using namespace dubsort;
  if (auto status = AnswerLinuxOptions(argc, argv)) return *status;
  std::unique_ptr<FrontEnd> front_end = OpenHostFrontEnd();
  if (!front_end) return 1;
  std::unique_ptr<TrackFiles> files = OpenHostTrackFiles();
  Console console(*front_end);
  Program program{{}, console, *files, JoinCommandLine(argc, argv)};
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
  return status;
}
