#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "acquire/places/place_reader.h"

namespace dubsort {

// The reader of a folder. A folder that holds TRACKnn.CDA files (or no
// audio files at all) is a CD's root folder: its tracks are those files,
// matched in any case as DOS does. Otherwise its audio files are the tracks,
// one a file, in the natural order of their names; hidden files, folders
// and files that are not audio are passed over.
std::unique_ptr<PlaceReader> OpenFolder(const std::string& path, int& code, ReadRecord& record);

// Names in natural order: runs of digits compare as numbers ("2 x" before
// "10 x"), letters in either case alike; names that still tie fall back to
// byte order, so that the order never depends on the folder's listing.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace dubsort
