#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/disc_table.h"
#include "formats/disc_layout.h"

namespace dubsort {

// A cue sheet as written: its FILEs, its TRACKs and every INDEX in the
// order of the sheet. Positions and gaps are CD frames; each statement keeps
// its line, for a refusal to point at.
struct CueSheet {
  struct File {
    std::string name;  // as the sheet names it
    FileKind kind = FileKind::kBinary;
    bool big_endian = false;  // MOTOROLA: a binary file's samples high byte first
    int line = 0;
  };
  struct Track {
    int number = 0;
    bool audio = true;
    std::int64_t sector_bytes = kRawSectorBytes;  // of its sectors in a binary file
    std::int64_t pregap = 0;                      // PREGAP: silence before INDEX 01 that no file holds
    std::int64_t postgap = 0;                     // POSTGAP: silence after the track
    int session = 1;                              // from REM SESSION
    std::string title, performer;
    int line = 0;
  };
  struct Index {
    std::size_t track = 0;  // into tracks
    int number = 0;         // 0 for the pregap, 1 for the track's start
    std::size_t file = 0;   // into files
    std::int64_t position = 0;
    int line = 0;
  };
  std::vector<File> files;
  std::vector<Track> tracks;
  std::vector<Index> indexes;
  std::string title, performer;
};

// Parses a cue sheet, its bytes in any of the encodings TextAsUtf8 reads.
// Refuses (72, with the line and what is wrong) a sheet that is no cue sheet
// or cannot be right: a TRACK before any FILE, an INDEX or gap before any
// TRACK, track numbers outside 1..99 or not increasing, index numbers not
// increasing within a track, an index before the one before it in the same
// file, a track without INDEX 01, a time that is no mm:ss:ff, an unknown
// track mode, no track at all.
Refusal ParseCueSheet(std::string_view bytes, CueSheet& sheet);

// Lays the sheet's files end to end as on a disc burned from it (each file
// measured by `measure`, a binary one in sectors of its tracks' size with a
// part of a sector at its end counted whole), inserts each PREGAP before its
// track's INDEX 01 and each POSTGAP after its track, and gives the table of
// contents that disc would have: each track from its INDEX 01; what comes
// before track 1's INDEX 01 is on no track. A track of a later REM SESSION
// ends the session before it where its own gap begins.
//
// A CD-Extra rip holds the audio alone: a data track after the audio whose
// index lies past the end of its file, or whose FILE is missing, ends the
// disc there, the audio ending with its file (or, for a data track of a
// later session, kSessionGapSectors before the data track's start, where
// that comes first).
//
// The table's pieces are the files' audio with the gaps as silence, each
// file named as the sheet names it.
//
// Refuses with the code of a file that could not be measured (a missing one
// is 72), or 72 for an index past the end of its file or a table that cannot
// be right (FinishDiscTable).
Refusal LayOutCueSheet(const CueSheet& sheet, const FileMeasure& measure, DiscTable& disc);

// Both of the above.
Refusal ReadCueSheet(std::string_view bytes, const FileMeasure& measure, DiscTable& disc);

}  // namespace dubsort
