// ReadTerminalKind in a build without terminfo: every terminal is taken as
// an ECMA-48 one.

#include "console/terminal_kind.h"

namespace dubsort {

std::optional<TerminalKind> ReadTerminalKind(const char*) { return std::nullopt; }

}  // namespace dubsort
