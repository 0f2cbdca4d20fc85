#pragma once

// The terminfo module: what a terminal's terminfo entry says about the few
// things the program depends on, through ncurses' terminfo library.

#include "modules/module_abi.h"

#define DUBSORT_TERMINFO_ABI 1

// A capability string longer than its field is taken as absent.
struct DubsortTerminfoEntry {
  int addresses_cursor;            // cup is there
  int colours;                     // colors, -1 when the entry does not say
  char enter_line_drawing[64];     // smacs
  char exit_line_drawing[64];      // rmacs
  char line_drawing_pairs[256];    // acsc
};

struct DubsortTerminfoModule {
  struct DubsortModuleHeader header;
  // Fills `entry` from the entry of `term` and returns 1; 0 when the
  // database has none. Prints nothing and leaves no terminal set up.
  int (*read_entry)(const char* term, struct DubsortTerminfoEntry* entry);
};
