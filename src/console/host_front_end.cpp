#include "console/host_front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/batch_front_end.h"
#include "console/terminal_front_end.h"

namespace dubsort {
namespace {

const char* Environment(const char* name) { return std::getenv(name); }

HostFrontEnd OpenTerminal() {
  HostFrontEnd host;
  TerminalOptions options;
  options.colours = ColourModeFor(Environment("TERM"), Environment("NO_COLOR"));
  options.escape_timeout = EscapeDelay(Environment("ESCDELAY"));
  int output_fd = STDOUT_FILENO;
  // Keys from the terminal but standard output elsewhere (dubsort > plan.txt):
  // the screens go to the terminal itself, and the final screen also goes to
  // standard output as text, as in a batch run.
  if (!isatty(STDOUT_FILENO)) {
    output_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (output_fd < 0) {
      host.refusal = std::string("dubsort: cannot open the terminal: ") + std::strerror(errno) + "\n";
      return host;
    }
    options.owns_output = true;
    options.dump_fd = STDOUT_FILENO;
  }
  host.front_end = TerminalFrontEnd::Open(STDIN_FILENO, output_fd, options, host.refusal, &host.terminal_unfit);
  if (!host.front_end && options.owns_output) close(output_fd);
  return host;
}

}  // namespace

HostFrontEnd OpenHostFrontEnd() {
  if (isatty(STDIN_FILENO)) return OpenTerminal();
  const char* dump = Environment("DUBSORT_DUMP");
  HostFrontEnd host;
  host.front_end =
      std::make_unique<BatchFrontEnd>(STDIN_FILENO, STDOUT_FILENO, dump != nullptr && std::string_view(dump) == "ansi");
  return host;
}

}  // namespace dubsort
