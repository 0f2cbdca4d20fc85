#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "acquire/places/host_track_files.h"
#include "app/command_line.h"
#include "app/main_flow.h"
#include "app/plan_file.h"
#include "console/cp437.h"
#include "console/host_front_end.h"

namespace {

// A standard descriptor the program was started without (dubsort >&-) is
// held by /dev/null opened the other way round: nothing the program opens
// lands on it, and writing to a closed standard output still fails.
void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// "the screen", or nothing for whatever went to standard output.
void TellFailedWrite(const std::string& what, int error) {
  std::fprintf(stderr, "dubsort: cannot write %sto standard output: %s\n", what.empty() ? "" : (what + " ").c_str(),
               std::strerror(error));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dubsort;
  HoldClosedStandardDescriptors();
  // A file-size limit (ulimit -f) is an ordinary write error, for the final
  // screen as for every file written, rather than an end by SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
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
  // Standard output's failure is told once, at its first write that fails.
  bool output_failed = false;
  if (const int error = front_end->Finish(console.screen(), status)) {
    TellFailedWrite("the screen", error);
    output_failed = true;
    status = 1;
  }
  if (!program.refusal.empty()) std::fprintf(stderr, "dubsort: %s\n", PrintableUtf8(program.refusal).c_str());
  const bool plan_to_output = plan.file == "-";
  if (plan.file && !(output_failed && plan_to_output) && !KeepPlan(program, *plan.file)) {
    output_failed = output_failed || plan_to_output;
    status = 1;
  }
  // A write may fail only when the file is closed (NFS, a full quota).
  if (!output_failed && close(STDOUT_FILENO) != 0) {
    TellFailedWrite("", errno);
    status = 1;
  }
  return status;
}
