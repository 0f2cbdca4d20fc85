#pragma once

#include <string_view>
#include <vector>

#include "formats/playlist.h"
#include "program/failures.h"

namespace dubsort {

// A CSV export of a streaming playlist (.csv), as playlist exporters write
// one: a header row naming the columns, then a row per track.
//
//   file    = [UTF-8 byte order mark] row { row }
//   row     = field { "," field } (line end | the end of the file)
//   field   = blanks '"' { a byte but '"' | '""' } '"' blanks   a quoted field: '""' is a quote;
//                                                               commas and line ends are its own
//           | { a byte but "," and line ends }                  a plain field
//   line end = LF | CR LF | CR;   blanks = spaces and tabs
//
// The header is the first row that is not blank. Its fields name the
// columns, in any case, with blanks around them ignored; of each kind the
// first column is used, other columns are passed over:
//
//   title    "Track Name" or "Title"
//   artist   "Artist Name(s)" or "Artist"; without one (or where a row's is
//            empty), the title is split at its first " - "
//   length   "Track Duration (ms)", "Duration" or "Length": milliseconds
//            ("215000", rounded half to even to hundredths) or "m:ss" / "h:mm:ss"
//
// Each row after the header is an entry, with no path, up to 99 (the rest
// of the file is not read); a row whose fields are all blank is skipped,
// and a row shorter than the header has empty fields. A row whose length
// field is empty gives an entry without a length. Titles and artists are
// made one line: runs of blanks and line ends become one space.
//
// Refused (72), with the line the row or field starts on:
//   "the file has no header row"
//   "1: the header names no length column ("Track Duration (ms)", "Duration" or "Length")"
//   "4: a quoted field that is never closed"
//   "4: text after the closing quote of a field"
//   "5: the length "abc" is neither m:ss nor milliseconds"
//   "5: the length "3:75" has more than 59 seconds"   (and the other faults of ReadClock)
Refusal ParseCsvPlaylist(std::string_view text, std::vector<PlaylistEntry>& entries);

}  // namespace dubsort
