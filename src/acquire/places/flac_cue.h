#pragma once

#include <string>

#include "formats/disc_table.h"
#include "program/failures.h"

namespace dubsort {

// Reads the cue sheet embedded in the FLAC file at `path` (a regular file):
// its CUESHEET block (track offsets in samples, the lead-out track last), or
// else a cue sheet's text in a CUESHEET tag, whose FILEs all name this file.
// Titles and performers come from the tag's sheet where it has them. The
// stream's length is STREAMINFO's, or where that gives none, the count of
// a full decode (libFLAC). Refused (72, with the reason) for a file that is
// no FLAC stream or holds no cue sheet, and for a table that cannot be
// right; the length's own refusal where it cannot be known.
Refusal ReadFlacCueSheet(const std::string& path, DiscTable& disc);

}  // namespace dubsort
