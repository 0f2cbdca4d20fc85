#pragma once

#include <memory>
#include <string>

#include "acquire/places/source_kinds.h"

namespace dubsort {

// The readers of the disc images the project reads itself, each at a regular
// file of its kind: its table of contents read once, with the files it names
// found beside it. Each refuses an image that cannot be read or cannot be
// right with 72 and why.
std::unique_ptr<PlaceReader> OpenCueSheetImage(const Place& place, Refusal& refusal);   // a cue sheet
std::unique_ptr<PlaceReader> OpenTocImage(const Place& place, Refusal& refusal);        // a cdrdao .toc
std::unique_ptr<PlaceReader> OpenCloneCdImage(const Place& place, Refusal& refusal);    // a .ccd, its .img beside it
std::unique_ptr<PlaceReader> OpenFlacImage(const Place& place, Refusal& refusal);       // a FLAC with a cue sheet

// The reader of the cue sheet `name` in `folder` when every file it names
// is in that folder and the sheet can be read; nothing otherwise.
std::unique_ptr<PlaceReader> OpenFolderCueSheet(const std::string& folder, const std::string& name,
                                                ReadRecord& record);

}  // namespace dubsort
