#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/plan.h"

namespace dubsort {

// The cue sheet of `side` recorded as `file_name` ("side-1.flac", in the
// same folder): the side's name as its TITLE, then each track, numbered
// from 01 as on the side, with its TITLE and PERFORMER where the source
// knows them and INDEX 01 at its start in the file, to the nearest CD
// frame (75 to the second). UTF-8, with "?" for control characters and '
// for a double quote, which a cue sheet's text cannot hold.
std::string SideCueSheet(const PlanSide& side, std::string_view file_name);

// The playlist of the files `side`'s tracks come from (`files`, one for
// each track, in order), as extended M3U in UTF-8: #EXTINF with the track's
// length in whole seconds and "Artist - Title", then the file.
std::string SidePlaylist(const PlanSide& side, const std::vector<std::string>& files);

// The file most of a track's audio comes from; empty for none.
std::string MainFile(const std::vector<AudioPiece>& pieces);

}  // namespace dubsort
