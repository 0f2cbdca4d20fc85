#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/front_end.h"
#include "timing.h"
#include "program/track_files.h"

namespace dubsort::bench {

// A front end that shows nothing and never has a key waiting: a search runs
// through to its end as fast as it can.
class SilentFrontEnd : public FrontEnd {
 public:
  std::string PollKey(const Screen&) override { return {}; }
  std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
  int Finish(const Screen&, int) override { return 0; }
};

class NoTrackFiles : public TrackFiles {
 public:
  int ReadStart(const std::string&, std::size_t, std::string&) override { return kFileAccess; }
};

}  // namespace dubsort::bench
