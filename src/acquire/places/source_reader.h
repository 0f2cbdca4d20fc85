#pragma once

#include <string>
#include <vector>

#include "program/failures.h"
#include "program/read_record.h"
#include "program/track_files.h"

namespace dubsort {

// Reads every track of the sources named on the command line, each source's
// tracks in its own order, the sources in the order given. Unlike a drive,
// whose first failure is the end of its disc, a source must be read whole:
// the first source that cannot be read, or that holds no track, and the
// first track that cannot be read exactly, refuse the run with the reason
// ("PATH: reason"). Only the track after a source's last ends it. The files
// read go into `record`.
Refusal ReadSources(const std::vector<std::string>& paths, std::vector<SourceTrack>& tracks, ReadRecord& record);

}  // namespace dubsort
