// The FLAC cue sheet reader of a build without libFLAC: no .flac is a disc.
#include "acquire/places/flac_cue.h"

namespace dubsort {

int ReadFlacCueSheet(const std::string&, DiscTable&) { return kUnknownMedium; }

}  // namespace dubsort
