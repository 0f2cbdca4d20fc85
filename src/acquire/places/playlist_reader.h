#pragma once

#include <memory>
#include <string>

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

}  // namespace dubsort
