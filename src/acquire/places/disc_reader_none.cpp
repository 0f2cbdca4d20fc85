// The disc reader of a build without libcdio: it knows no kind of unit but
// a folder or a playlist.
#include "acquire/places/disc_reader.h"

namespace dubsort {

std::unique_ptr<PlaceReader> OpenDisc(const std::string&, DiscSource, int& code) {
  code = kUnknownUnit;
  return nullptr;
}

int ReadNrgTable(const std::string&, DiscTable&) { return kUnknownMedium; }

int ReadNrgTableHere(const std::string&, DiscTable&) { return kUnknownMedium; }

std::string DefaultCdDrive() { return ""; }

bool HostReadsDiscs() { return false; }

}  // namespace dubsort
