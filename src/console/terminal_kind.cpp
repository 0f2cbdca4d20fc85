#include "console/terminal_kind.h"

#include "modules/module_loader.h"
#include "modules/terminfo/terminfo_module.h"

namespace dubsort {

std::optional<TerminalKind> ReadTerminalKind(const char* term) {
  if (term == nullptr || *term == '\0') return std::nullopt;
  // A build without terminfo takes every terminal for an ECMA-48 one, which
  // nearly every terminal is.
  std::string reason;
  const auto* terminfo = LoadModuleTable<DubsortTerminfoModule>(
      {"terminfo", "terminfo", "libncurses-dev", DUBSORT_TERMINFO_ABI}, reason);
  DubsortTerminfoEntry entry{};
  if (!terminfo || !terminfo->read_entry(term, &entry)) return std::nullopt;
  return TerminalKind{entry.addresses_cursor != 0, entry.colours, entry.enter_line_drawing, entry.exit_line_drawing,
                      entry.line_drawing_pairs};
}

}  // namespace dubsort
