#pragma once

#include <string>

#include "acquire/cd_track_records.h"

namespace dubsort {

enum class DiscSource {
  kDevice,  // a CD drive, by its device node
  kImage,   // a disc image: .cue (with its .bin), .toc (cdrdao) or .nrg (Nero)
};

// Reads the table of contents of the disc in a CD drive, or of a disc image,
// through libcdio. Returns 0, or the failure number: 71 for a drive without
// a disc (or with its tray open), 68 for a device that is not a CD drive, 72
// for an image of a kind libcdio cannot read, 57 when the drive fails.
// Never blocks on opening and never writes anything.
int ReadDiscTable(const std::string& place, DiscSource source, DiscTable& disc);

// The system's default CD drive as libcdio finds it; empty when there is none.
std::string DefaultCdDrive();

}  // namespace dubsort
