#include "modules/terminfo/terminfo_module.h"

#include <curses.h>
#include <term.h>

#include <cstring>

namespace {

// A string capability into `field`; empty when absent, cancelled or too long.
template <std::size_t N>
void StringCapability(const char* name, char (&field)[N]) {
  field[0] = '\0';
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1) || std::strlen(value) >= N) return;
  std::strcpy(field, value);
}

int ReadEntry(const char* term, DubsortTerminfoEntry* entry) {
  // With a place for the error, setupterm reports through it instead of
  // printing; -1 as the descriptor: nothing of the terminal is looked at but
  // its entry.
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term, -1, &error) != OK) {
    set_curterm(previous);
    return 0;
  }
  const char* cup = tigetstr("cup");
  entry->addresses_cursor = cup != nullptr && cup != reinterpret_cast<const char*>(-1) && *cup != '\0';
  entry->colours = tigetnum("colors");
  if (entry->colours < 0) entry->colours = -1;
  StringCapability("smacs", entry->enter_line_drawing);
  StringCapability("rmacs", entry->exit_line_drawing);
  StringCapability("acsc", entry->line_drawing_pairs);
  del_curterm(set_curterm(previous));
  return 1;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortTerminfoModule dubsort_module = {{DUBSORT_TERMINFO_ABI, NCURSES_VERSION}, ReadEntry};
