#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/program.h"

namespace dubsort {

// What a run's answer leaves to keep after it: the tape sides with their
// tracks, as numbers a card or a script can use. Times are in hundredths of
// a second, the same times the report and the "Total time" line show.
struct PlanTrack {
  int number = 0;           // CD track number
  std::int64_t length = 0;  // as the selection screen shows it (m:ss) and the sums count it
  TrackDetails details;     // empty texts where the source knew nothing
};

struct PlanSide {
  std::string name;  // "SIDE ONE" or "SIDE TWO"
  std::vector<PlanTrack> tracks;
  std::int64_t total = 0;  // the running time, normalised as the report prints it
  bool runs_over = false;  // the shortage warning's test, which counts whole seconds only
};

struct TapePlan {
  std::int64_t tape_side = 0;  // one side of the tape
  std::array<PlanSide, 2> sides;
  std::vector<PlanTrack> left_out;  // unmarked on the selection screen, in track order
};

// The plan of a run that ended with the report (side one the search's
// winner) or with every marked track fitting on side one; nothing for a run
// that ended any other way.
std::optional<TapePlan> BuildTapePlan(const Program& program);

// The plan as plain text for the tape's card: the side length, each side's
// tracks with number, length and title, its running time and what is left
// of the side (or how far it runs over), then the tracks left out.
std::string PlanText(const TapePlan& plan);

// A time in hundredths as minutes and two-digit seconds ("4:05", "-5:00"),
// the hundredths dropped as the screens drop them.
std::string MinutesSeconds(std::int64_t hundredths);

}  // namespace dubsort
