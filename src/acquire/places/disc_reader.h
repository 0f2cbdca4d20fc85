#pragma once

#include <memory>
#include <string>

#include "formats/disc_table.h"
#include "acquire/places/place_reader.h"

namespace dubsort {

enum class DiscSource {
  kDevice,  // a CD drive, by its device node
  kImage,   // a Nero image, the one kind of image without a reader of the project's own
};

// The reader of the disc in a CD drive, or of a disc image, through libcdio:
// its root folder shows one TRACKnn.CDA per audio track, made from the table
// of contents, which is read here once. Sets `code` and gives nothing when
// the table cannot be read: 71 for a drive without a disc (or with its tray
// open), 68 for a device that is not a CD drive (and for anything in a build
// without libcdio, or where its module cannot be loaded: a HostFailure with
// the reason), 72 for an image of a kind libcdio cannot read and for a
// table that cannot be right or on which the library reports an assertion,
// 57 when the drive fails or the library crashes on it. libcdio reads in a
// child process that loads its module (modules/cdio), so that neither
// reaches this one; the child is given 30 s of running time, dies with this
// process and is killed by the ending signals. Never blocks on opening and
// never writes anything.
std::unique_ptr<PlaceReader> OpenDisc(const std::string& place, DiscSource source, int& code);

// Reads the table of contents of a Nero image: its structure checked first
// (CheckNrgStructure), then read by libcdio in a child process, so that an
// assertion the library reports, or a crash in it, refuses the image
// instead of going on. Returns 0 or 72.
int ReadNrgTable(const std::string& path, DiscTable& disc);

// The same in this process, for the fuzz target: an assertion the library
// reports aborts, as a finding.
int ReadNrgTableHere(const std::string& path, DiscTable& disc);

// The system's default CD drive as libcdio finds it (in a child process);
// empty when there is none.
std::string DefaultCdDrive();

// Whether this build can read CD drives and Nero images (it has libcdio);
// the other disc images need no library.
bool HostReadsDiscs();

}  // namespace dubsort
