#pragma once

#include <string_view>
#include <vector>

#include "formats/playlist.h"
#include "program/failures.h"

namespace dubsort {

// A plain text tracklist (.txt), as people copy one from a record's page or
// type it: a track a line, its length at the start or the end of the line,
// the rest of the line its title.
//
//   line      = [position] length [separator] title
//             | [position] title [separator] length
//   length    = "m:ss" | "h:mm:ss", a word of its own, bare or in "(...)" or "[...]"
//   position  = "1." | "1)" | "A1" | "A1." | "01" | "01 -" | "1" before a tab
//               (digits ending in "." or ")"; a side, "A" to "H", and one
//               or two digits; digits with a leading zero; digits and a
//               "-"; digits and a tab), dropped
//   separator = blanks, with at most one "-", "|", "–" or "—" among them, dropped
//
// Lines end in LF, CR LF or CR; a UTF-8 byte order mark is passed over;
// words are parted by spaces and tabs. The length is looked for at the end
// of the line first, then at its start. The title is split at its first
// " - " into artist and title, and its runs of blanks are made one space.
// Blank lines and lines without a length (headings such as "Side A") are
// skipped. Entries have no path; at most 99 are kept, and the rest of the
// text is not read.
//
// Refused (72), at the line of a length that is out of range:
//   "7: the length "3:75" has more than 59 seconds"
//   "7: the length "1:60:00" has more than 59 minutes"
//   "7: the length "3:5" needs two digits of seconds"
//   "7: the length "99999999:00" is longer than any track"
Refusal ParseTracklist(std::string_view text, std::vector<PlaylistEntry>& entries);

}  // namespace dubsort
