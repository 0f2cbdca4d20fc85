#pragma once

#include <memory>
#include <string>

#include "formats/disc_table.h"
#include "acquire/places/place_reader.h"

namespace dubsort {

// Reads the table of contents of the disc image at `path` (a regular file)
// by its extension, in any case, with the project's own readers: a cue
// sheet (.cue), a cdrdao table of contents (.toc), a CloneCD image (.ccd
// with the .img of its name) or a FLAC file with a cue sheet (.flac); the
// files an image names are found beside it. Returns 0, 72 for an image that
// cannot be read or cannot be right, or -1 for a file of none of these
// kinds. The files it names go into `record`.
int ReadImageTable(const std::string& path, DiscTable& disc, ReadRecord& record);

// The reader of the disc image at `path`: ReadImageTable's kinds, and the
// rest (.nrg) through libcdio.
std::unique_ptr<PlaceReader> OpenImage(const std::string& path, int& code, ReadRecord& record);

// The reader of the cue sheet `name` in `folder` when every file it names
// is in that folder and the sheet can be read; nothing otherwise.
std::unique_ptr<PlaceReader> OpenFolderCueSheet(const std::string& folder, const std::string& name,
                                                ReadRecord& record);

}  // namespace dubsort
