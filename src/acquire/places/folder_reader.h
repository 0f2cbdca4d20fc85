#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "acquire/places/source_kinds.h"

namespace dubsort {

// The reader of the folder at `path`, of the first folder kind (the kinds
// table) that holds it; nothing with the refusal when the folder cannot be
// listed.
std::unique_ptr<PlaceReader> OpenFolder(const std::string& path, Refusal& refusal, ReadRecord& record);

// The folder kinds' tests and readers. A folder that holds TRACKnn.CDA files
// (or no audio files at all) is a CD's root folder: its tracks are those
// files, matched in any case as DOS does. A folder of a rip with its one cue
// sheet is read through the sheet when every file it names is in the folder.
// Otherwise its audio files are the tracks, one a file, in the natural order
// of their names; hidden files, folders and files that are not audio are
// passed over.
bool HoldsTrackFiles(const FolderSurvey& survey);
bool HoldsOneRipSheet(const FolderSurvey& survey);
bool HoldsAudioFiles(const FolderSurvey& survey);
std::unique_ptr<PlaceReader> OpenTrackFileFolder(const Place& place, Refusal& refusal);
std::unique_ptr<PlaceReader> OpenRipFolder(const Place& place, Refusal& refusal);
std::unique_ptr<PlaceReader> OpenAudioFolder(const Place& place, Refusal& refusal);

// Names in natural order: runs of digits compare as numbers ("2 x" before
// "10 x"), letters in either case alike; names that still tie fall back to
// byte order, so that the order never depends on the folder's listing.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace dubsort
