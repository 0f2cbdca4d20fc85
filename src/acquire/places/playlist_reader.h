#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/places/place_reader.h"
#include "formats/playlist.h"

namespace dubsort {

// The reader of a playlist (.m3u, .m3u8, .pls): each entry is a track, in
// playlist order. Its length is its file's; where the file is missing or
// cannot be read but the playlist gives a length, that one. Where neither,
// the disc ends there with the file's code: 75 missing or unreadable, 72
// not audio. Relative paths are the playlist's folder's; any path its user
// wrote is followed. Gives nothing with the refusal when the playlist
// itself cannot be read.
std::unique_ptr<PlaceReader> OpenPlaylist(const std::string& path, PlaylistFormat format, Refusal& refusal,
                                          ReadRecord& record);

// Reads the entries of a list's text, or refuses the list with why.
using ListReader = Refusal (*)(std::string_view text, std::vector<PlaylistEntry>& entries);

// The reader of a list of another format (XSPF, a CSV export, a text
// tracklist), read from its bytes as UTF-8 (TextAsUtf8) by `read`, whose
// entries are tracks as a playlist's are. An entry that names no file (a CSV
// row, a tracklist line) is as long as the list says; one without a length
// ends the disc there (75, and why).
std::unique_ptr<PlaceReader> OpenList(const std::string& path, ListReader read, Refusal& refusal, ReadRecord& record);

}  // namespace dubsort
