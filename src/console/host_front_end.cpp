#include "console/host_front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/batch_front_end.h"
#include "console/glyphs.h"
#include "console/terminal_front_end.h"
#include "console/terminal_kind.h"

namespace dubsort {
namespace {

const char* Environment(const char* name) { return std::getenv(name); }

HostFrontEnd OpenTerminal() {
  HostFrontEnd host;
  TerminalOptions options =
      TerminalOptionsFor(Environment("TERM"), Environment("NO_COLOR"), Environment("ESCDELAY"), LocaleIsUtf8());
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

TerminalOptions TerminalOptionsFor(const char* term, const char* no_color, const char* escdelay, bool utf8_locale) {
  TerminalOptions options;
  options.term = term != nullptr ? term : "";
  options.colours = ColourModeFor(term, no_color);
  options.escape_timeout = EscapeDelay(escdelay);
  const std::optional<TerminalKind> kind = ReadTerminalKind(term);
  options.moves_cursor = options.term != "dumb" && (!kind || kind->addresses_cursor);
  if (kind && kind->colours < 8) options.colours = ColourMode::kNoColour;
  if (!utf8_locale) {
    options.glyphs = kind ? GlyphSet::LineDrawing(kind->enter_line_drawing, kind->exit_line_drawing,
                                                  kind->line_drawing_pairs)
                          : GlyphSet::Ascii();
  }
  return options;
}

HostFrontEnd OpenHostFrontEnd() {
  if (isatty(STDIN_FILENO)) return OpenTerminal();
  const char* dump = Environment("DUBSORT_DUMP");
  HostFrontEnd host;
  // A file or a pipe gets UTF-8; a terminal that is not UTF-8 never a byte
  // above 127.
  const bool ascii = isatty(STDOUT_FILENO) && !LocaleIsUtf8();
  host.front_end = std::make_unique<BatchFrontEnd>(STDIN_FILENO, STDOUT_FILENO,
                                                   dump != nullptr && std::string_view(dump) == "ansi", ascii);
  return host;
}

}  // namespace dubsort
