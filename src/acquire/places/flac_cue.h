#pragma once

#include <string>

#include "formats/disc_table.h"

namespace dubsort {

// Reads the cue sheet embedded in the FLAC file at `path` (a regular file):
// its CUESHEET block (track offsets in samples, the lead-out track last), or
// else a cue sheet's text in a CUESHEET tag, whose FILEs all name this file.
// Titles and performers come from the tag's sheet where it has them.
// Returns 0, or 72 for a file without a cue sheet, one libFLAC cannot read
// (or a build without libFLAC) and a table that cannot be right.
int ReadFlacCueSheet(const std::string& path, DiscTable& disc);

}  // namespace dubsort
