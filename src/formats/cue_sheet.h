#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/disc_table.h"
#include "formats/disc_layout.h"

namespace dubsort {

// A cue sheet as written: its FILEs, its TRACKs and every INDEX in the
// order of the sheet. Positions and gaps are CD frames.
struct CueSheet {
  struct File {
    std::string name;  // as the sheet names it
    FileKind kind = FileKind::kBinary;
  };
  struct Track {
    int number = 0;
    bool audio = true;
    std::int64_t sector_bytes = kRawSectorBytes;  // of its sectors in a binary file
    std::int64_t pregap = 0;                      // PREGAP: silence before INDEX 01 that no file holds
    std::int64_t postgap = 0;                     // POSTGAP: silence after the track
    int session = 1;                              // from REM SESSION
    std::string title, performer;
  };
  struct Index {
    std::size_t track = 0;  // into tracks
    int number = 0;         // 0 for the pregap, 1 for the track's start
    std::size_t file = 0;   // into files
    std::int64_t position = 0;
  };
  std::vector<File> files;
  std::vector<Track> tracks;
  std::vector<Index> indexes;
  std::string title, performer;
};

// Parses a cue sheet. Returns 0, or 72 for a sheet that is no cue sheet or
// cannot be right: a TRACK before any FILE, an INDEX or gap before any
// TRACK, track numbers outside 1..99 or not increasing, index numbers not
// increasing within a track, an index before the one before it in the same
// file, a track without INDEX 01, a time that is no mm:ss:ff, an unknown
// track mode, no track at all.
int ParseCueSheet(std::string_view text, CueSheet& sheet);

// Lays the sheet's files end to end as on a disc burned from it (each file
// measured by `measure`, a binary one in sectors of its tracks' size with a
// part of a sector at its end counted whole), inserts each PREGAP before its
// track's INDEX 01 and each POSTGAP after its track, and gives the table of
// contents that disc would have: each track from its INDEX 01; what comes
// before track 1's INDEX 01 is on no track. A track of a later REM SESSION
// ends the session before it where its own gap begins. Returns 0, the code
// of a file that could not be measured, or 72 for an index past the end of
// its file or a table that cannot be right (FinishDiscTable).
int LayOutCueSheet(const CueSheet& sheet, const FileMeasure& measure, DiscTable& disc);

// Both of the above.
int ReadCueSheet(std::string_view text, const FileMeasure& measure, DiscTable& disc);

}  // namespace dubsort
