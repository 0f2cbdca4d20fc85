#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/playlist.h"

namespace dubsort {

// What the list formats (XSPF playlists, CSV exports, text tracklists)
// share: the lengths they write, the titles they give, and the values
// their refusals quote.

// The longest length a list may give, in hundredths: no track is longer.
inline constexpr std::int64_t kLongestListLength = std::int64_t{1} << 31;

// A length written as a clock: "m:ss" or "h:mm:ss", a first field of
// digits and then one or two fields of two digits each, below 60. False for
// a text of another shape (anything but digits and one or two colons, or an
// empty field). True for one of this shape, with the length in hundredths,
// or with `fault` saying what is wrong with it: "has more than 59 seconds",
// "has more than 59 minutes", "needs two digits of seconds", "needs two
// digits of minutes", "is longer than any track".
bool ReadClock(std::string_view text, std::int64_t& hundredths, std::string& fault);

// A length in milliseconds, digits alone ("215000"), as hundredths rounded
// half to even. False for any other text; true with `fault` "is longer
// than any track" for one above 2^31 hundredths.
bool ReadMilliseconds(std::string_view text, std::int64_t& hundredths, std::string& fault);

// Sets the entry's title and artist from a list's fields. Each is made one
// line: its runs of blanks and line ends become one space, its ends are
// trimmed. Where the list gives no artist, an "ARTIST - TITLE" is split at
// its first " - ".
void SetListTitle(std::string_view title, std::string_view artist, PlaylistEntry& entry);

// A value as a refusal quotes it: in double quotes, its control characters
// shown as "?", cut after 40 bytes with "...", so that the reason stays one
// short line.
std::string QuotedValue(std::string_view value);

}  // namespace dubsort
