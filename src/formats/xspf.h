#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/playlist.h"
#include "formats/xml_tree.h"
#include "program/failures.h"

namespace dubsort {

// An XSPF playlist (.xspf), an XML document read through the XML module:
//
//   <playlist>         the root element (a namespace prefix is allowed on every name)
//     <trackList>      the first one; the playlist's other elements are passed over
//       <track>        an entry each, in order, at most 99
//         <location>   the first one that is not empty: where its file is (below)
//         <title>      its title
//         <creator>    its artist; without one, the title is split at its first " - "
//         <duration>   its length in milliseconds, rounded half to even to hundredths;
//                      none, or an empty one: the entry has no length
//
// A track's other elements are passed over; its texts are trimmed and
// their runs of blanks and line ends made one space. A location is a URI:
//
//   file:///music/a%20b.flac, file://localhost/music/a%20b.flac   the path /music/a b.flac
//   a%20b.flac, ../c.flac, /music/d.flac (no scheme)              the path decoded, a relative
//                                                                 one the playlist's folder's
//   file:///C:/Music/g.mp3, C:\Music\g.mp3                         a Windows path, C:/Music/g.mp3
//                                                                 and C:\Music\g.mp3
//   http://host/e.mp3, any other scheme, file://other-host/f      a URL, kept as written
//
// A path drops the URI's query ("?...") and fragment ("#..."); a "%" that
// is not followed by two hexadecimal digits stands for itself. A track
// without a location has no path.
//
// Refused (72), with the line where the XML parser tells it:
//   "3: not well-formed XML (a malformed start tag)"
//   "more than 1048576 XML elements"
//   "1: not an XSPF playlist (its root element is <rss>)"
//   "2: not an XSPF playlist (its <playlist> has no <trackList>)"
//   "9: the duration "3:45" is not a whole number of milliseconds"
//   "9: the duration "99999999999" is longer than any track"
// and, where this build or this machine has no XML module, with the
// loader's reason.
Refusal ParseXspf(std::string_view text, std::vector<PlaylistEntry>& entries);

// The same from a document already parsed.
Refusal ReadXspf(const XmlDocument& document, std::vector<PlaylistEntry>& entries);

// Sets the entry's path, or URL, from the text of a <location>.
void SetXspfLocation(std::string_view location, PlaylistEntry& entry);

}  // namespace dubsort
