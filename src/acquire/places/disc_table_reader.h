#pragma once

#include <memory>

#include "formats/disc_table.h"
#include "acquire/places/place_reader.h"

namespace dubsort {

// The reader of a disc whose table of contents has been read: its root
// folder shows one TRACKnn.CDA per audio track, and each track comes with
// the title and artist the disc or image named. The table is kept, as the
// CD file system read it once when the disc went in.
std::unique_ptr<PlaceReader> OpenDiscTable(DiscTable disc);

}  // namespace dubsort
