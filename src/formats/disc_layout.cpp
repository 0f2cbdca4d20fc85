#include "formats/disc_layout.h"

#include <cstddef>

namespace dubsort {
namespace {

constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::size_t kMostTracks = 99;

bool IncreasingTracks(const DiscTable& disc) {
  if (disc.tracks.empty() || disc.tracks.size() > kMostTracks) return false;
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const DiscTrack& track = disc.tracks[i];
    if (track.number < 1 || track.number > 99 || track.start < 0 || track.session < 1) return false;
    if (i == 0) continue;
    const DiscTrack& before = disc.tracks[i - 1];
    if (track.number <= before.number || track.start <= before.start || track.session < before.session) {
      return false;
    }
  }
  return disc.lead_out > disc.tracks.back().start;
}

// Where the track before `next` ends when a new session starts at `next`.
std::int32_t SessionEnd(const DiscTable& disc, const DiscTrack& ending, const DiscTrack& next) {
  const auto known = static_cast<std::size_t>(ending.session - 1);
  if (known < disc.session_lead_outs.size() && disc.session_lead_outs[known] > 0) {
    return disc.session_lead_outs[known];
  }
  return next.start - kSessionGapSectors;
}

}  // namespace

int MeasureImageFile(const FileMeasure& measure, const std::string& name, FileKind kind, std::int64_t& size) {
  std::int64_t measured = 0;
  const int code = measure(name, kind, measured);
  if (code == kFileAccess || (code == 0 && measured < 0)) return kUnknownMedium;
  if (code == 0) size = measured;
  return code;
}

std::int64_t AudioFrames(std::int64_t samples, std::int64_t rate) {
  if (rate <= 0 || samples <= 0) return 0;
  // samples x 75 stays in range for any length a file can have at any rate
  // a decoder reports (below 2^56 samples).
  return (samples * kFramesPerSecond + rate - 1) / rate;
}

int FinishDiscTable(DiscTable& disc) {
  if (!IncreasingTracks(disc)) return kUnknownMedium;
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    DiscTrack& track = disc.tracks[i];
    std::int32_t end = disc.lead_out;
    if (i + 1 < disc.tracks.size()) {
      const DiscTrack& next = disc.tracks[i + 1];
      end = next.session > track.session ? SessionEnd(disc, track, next) : next.start;
      if (end > next.start) return kUnknownMedium;
    }
    if (end <= track.start) return kUnknownMedium;
    track.length = end - track.start;
  }
  return 0;
}

}  // namespace dubsort
