#pragma once

#include <string>

#include "console/screen.h"

namespace dubsort {

// How the PC palette reaches a terminal.
enum class ColourMode {
  kSgr16,       // SGR 30-37/90-97 foregrounds, 40-47 backgrounds
  kBoldBright,  // the same, but bright foregrounds as bold + 30-37 (the Linux console)
  kNoColour,    // no colour at all: reverse video off black, dim dark grey
};

// The mode for a terminal with these TERM and NO_COLOR values (null when the
// variable is unset). NO_COLOR counts only when it is not empty.
ColourMode ColourModeFor(const char* term, const char* no_color);

// The SGR sequence that sets a cell's colours from scratch ("\e[0;97;40m"):
// it starts with a reset, so it does not depend on what was set before.
std::string CellSgr(const Cell& cell, ColourMode mode);

// The last of rows 1-24 that shows anything (a character other than a blank,
// or a blank on a background other than black); 0 for an empty screen.
int LastWrittenRow(const Screen& screen);

// Rows 1 to 24 as lines of UTF-8 text, cells of outside text as their own
// characters (or of ASCII with `ascii`, for a terminal that is not UTF-8:
// see GlyphSet::Ascii), each ended by "\n", trailing blanks removed and
// trailing empty rows left out. With `ansi` every line starts with "\e[0m",
// carries the cells' colours as SGR 30-37/90-97 and 40-47 and ends with
// "\e[0m"; taking the sequences out gives the plain lines.
std::string DumpScreen(const Screen& screen, bool ansi, bool ascii = false);

}  // namespace dubsort
