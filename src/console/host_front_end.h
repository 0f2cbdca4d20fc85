#pragma once

#include <memory>

#include "console/front_end.h"

namespace dubsort {

// The front end for this process, chosen once at start-up:
// - standard input a terminal: the terminal front end, drawing on standard
//   output, or on /dev/tty when standard output goes elsewhere (then the
//   final screen also goes to standard output as text, as in a batch run);
// - otherwise the batch front end: keys from standard input, the final
//   screen as text on standard output, with colours when DUBSORT_DUMP=ansi.
// Returns nothing (after writing a message to standard error) when the
// terminal cannot be used, for instance because it is smaller than 80x24.
std::unique_ptr<FrontEnd> OpenHostFrontEnd();

}  // namespace dubsort
