#pragma once

#include <memory>
#include <string>

#include "console/front_end.h"
#include "console/terminal_front_end.h"

namespace dubsort {

struct HostFrontEnd {
  std::unique_ptr<FrontEnd> front_end;
  // Without a front end: the message for standard error, and whether the
  // reason is a terminal that cannot show the screen (smaller than 80x24,
  // or unable to move its cursor), where the help can still be printed.
  std::string refusal;
  bool terminal_unfit = false;
};

// The front end for this process, chosen once at start-up:
// - standard input a terminal: the terminal front end, drawing on standard
//   output, or on /dev/tty when standard output goes elsewhere (then the
//   final screen also goes to standard output as text, as in a batch run);
// - otherwise the batch front end: keys from standard input, the final
//   screen as text on standard output, with colours when DUBSORT_DUMP=ansi.
HostFrontEnd OpenHostFrontEnd();

// The terminal front end's options for these TERM, NO_COLOR and ESCDELAY
// values (null when unset) in a locale that is UTF-8 or not, with what the
// terminal's terminfo entry says. TERM unset or without an entry is an
// ECMA-48 terminal in colour; TERM=dumb, or an entry without cursor
// addressing, cannot be drawn on; an entry of fewer than 8 colours gets
// none; outside UTF-8 the glyphs go through the entry's line-drawing set or
// ASCII stand-ins.
TerminalOptions TerminalOptionsFor(const char* term, const char* no_color, const char* escdelay, bool utf8_locale);

}  // namespace dubsort
