#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/front_end.h"
#include "program/track_files.h"

namespace dubsort::bench {

// A front end that shows nothing and never has a key waiting: a search runs
// through to its end as fast as it can.
class SilentFrontEnd : public FrontEnd {
 public:
  std::string PollKey(const Screen&) override { return {}; }
  std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
  void Finish(const Screen&, int) override {}
};

class NoTrackFiles : public TrackFiles {
 public:
  int ReadStart(const std::string&, std::size_t, std::string&) override { return kFileAccess; }
};

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace dubsort::bench
