#include "acquire/track_files.h"

namespace dubsort {
namespace {

class NoDrives : public TrackFiles {  // placeholder
 public:
  int ReadStart(const std::string&, std::size_t, std::string&) override { return kPathNotFound; }
};

}  // namespace

std::unique_ptr<TrackFiles> OpenHostTrackFiles() { return std::make_unique<NoDrives>(); }

}  // namespace dubsort
