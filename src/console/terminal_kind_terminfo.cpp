// ReadTerminalKind through ncurses' terminfo library.

#include <curses.h>
#include <term.h>

#include "console/terminal_kind.h"

namespace dubsort {
namespace {

// A string capability, empty when absent or cancelled.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

}  // namespace

std::optional<TerminalKind> ReadTerminalKind(const char* term) {
  if (term == nullptr || *term == '\0') return std::nullopt;
  // With a place for the error, setupterm reports through it instead of
  // printing; -1 as the descriptor: nothing of the terminal is looked at but
  // its entry.
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term, -1, &error) != OK) {
    set_curterm(previous);
    return std::nullopt;
  }
  TerminalKind kind;
  kind.addresses_cursor = !StringCapability("cup").empty();
  kind.colours = tigetnum("colors");
  if (kind.colours < 0) kind.colours = -1;
  kind.enter_line_drawing = StringCapability("smacs");
  kind.exit_line_drawing = StringCapability("rmacs");
  kind.line_drawing_pairs = StringCapability("acsc");
  del_curterm(set_curterm(previous));
  return kind;
}

}  // namespace dubsort
