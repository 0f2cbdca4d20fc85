/*
 * Works out the length of each track from a table that holds only numbers, sessions, starts and a
 * lead-out, and measures the files an image is made of. FinishDiscTable runs CheckOrder over the
 * whole table first, then walks the tracks once and hands the last track of an earlier session to
 * EndSession, which relies on the order already proved. MeasureImageFile calls the measure it is
 * given and passes the outcome through ImageFileRefusal. A Refusal that tests false means success,
 * and the first that tests true ends the work.
 */
#include "formats/disc_layout.h"

#include <cstddef>

#include "formats/sheet_text.h"

namespace dubsort {
namespace {

constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::size_t kMostTracks = 99;

std::string TrackName(const DiscTrack& track) { return "track " + TwoDigits(track.number); }

// A refusal about `track`, at its line where the source knows it.
Refusal RefuseTrack(const DiscTrack& track, const std::string& what) { return RefuseAtLine(kUnknownMedium, track.line, what); }

// The numbers, sessions and starts of every track, and the lead-out.
Refusal CheckOrder(const DiscTable& disc) {
  if (disc.tracks.empty()) return Refuse(kUnknownMedium, "no track");
  if (disc.tracks.size() > kMostTracks) return Refuse(kUnknownMedium, "more than 99 tracks");
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const DiscTrack& track = disc.tracks[i];
    // The range is tested first because the later messages write the number through TrackName with
    // two digits; here it is still unproved, so it is written out in full.
    if (track.number < 1 || track.number > 99) {
      return RefuseTrack(track, "track " + std::to_string(track.number) + ": track numbers are 1 to 99");
    }
    if (track.start < 0) {
      return RefuseTrack(track, TrackName(track) + " starts before the disc, at sector " + std::to_string(track.start));
    }
    if (track.session < 1) {
      return RefuseTrack(track, TrackName(track) + " is in session " + std::to_string(track.session) +
                                    ": sessions are counted from 1");
    }
    // The first track has nothing before it. Comparing each later one with its neighbour alone is
    // enough for the whole table, as that neighbour has passed the same tests.
    if (i == 0) continue;
    const DiscTrack& before = disc.tracks[i - 1];
    if (track.number <= before.number) {
      return RefuseTrack(track, TrackName(track) + " after " + TrackName(before) + ": track numbers must increase");
    }
    // An equal start is refused too, so a track followed by another of its session gets at least
    // one sector.
    if (track.start <= before.start) {
      return RefuseTrack(track, TrackName(track) + " starts at " + MsfText(track.start) + ", not after " +
                                    TrackName(before) + " at " + MsfText(before.start));
    }
    if (track.session < before.session) {
      return RefuseTrack(track, TrackName(track) + " of session " + std::to_string(track.session) + " after " +
                                    TrackName(before) + " of session " + std::to_string(before.session) +
                                    ": sessions must increase");
    }
  }
  const DiscTrack& last = disc.tracks.back();
  if (disc.lead_out <= last.start) {
    return Refuse(kUnknownMedium, "the disc ends at " + MsfText(disc.lead_out) + ", not after the start of " +
                                      TrackName(last) + " at " + MsfText(last.start));
  }
  return {};
}

// The lead-out of the session of `ending` as the source gives it, or 0.
std::int32_t KnownSessionEnd(const DiscTable& disc, const DiscTrack& ending) {
  // Session 1 is at index 0. CheckOrder has refused sessions below 1, so the subtraction is not
  // negative when it becomes an unsigned index.
  const auto known = static_cast<std::size_t>(ending.session - 1);
  return known < disc.session_lead_outs.size() ? disc.session_lead_outs[known] : 0;
}

// Gives `track`, before `next` of a later session, its length: up to its
// session's lead-out, else up to kSessionGapSectors before `next`.
Refusal EndSession(const DiscTable& disc, DiscTrack& track, const DiscTrack& next) {
  const std::int32_t known = KnownSessionEnd(disc, track);
  // With no known lead-out, a next track at 20000 puts the end at 20000 - 11400 = 8600, and a
  // track starting at 5000 gets 3600 sectors. A next start below 11400 gives a negative end, which
  // the last test refuses because no start is below 0.
  const std::int32_t end = known > 0 ? known : next.start - kSessionGapSectors;
  const std::string session = "session " + std::to_string(track.session);
  // A known end equal to the next start is accepted; only one past it would make the sessions
  // overlap.
  if (known > 0 && end > next.start) {
    return RefuseTrack(next, session + " ends at " + MsfText(end) + ", after " + TrackName(next) + " of session " +
                                 std::to_string(next.session) + " starts at " + MsfText(next.start));
  }
  if (known > 0 && end <= track.start) {
    return RefuseTrack(track, session + " ends at " + MsfText(end) + ", not after " + TrackName(track) + " starts at " +
                                  MsfText(track.start));
  }
  if (end <= track.start) {
    return RefuseTrack(next, TrackName(next) + " of session " + std::to_string(next.session) + " starts at " +
                                 MsfText(next.start) + ", too soon after " + TrackName(track) + " at " +
                                 MsfText(track.start) + " for the 11400 sectors between sessions");
  }
  track.length = end - track.start;
  return {};
}

}  // namespace

Refusal ImageFileRefusal(Refusal measured, const std::string& name, std::int64_t size) {
  // The size counts only where the measure succeeded, so a refusal that comes with a negative size
  // keeps its own code and text.
  if (!measured && size < 0) return Refuse(kUnknownMedium, Excerpt(name) + ": its length cannot be known");
  if (!measured) return measured;
  if (measured.text.empty()) measured.text = Excerpt(name) + ": cannot be read";
  if (measured.code == kFileAccess) measured.code = kUnknownMedium;
  return measured;
}

Refusal MeasureImageFile(const FileMeasure& measure, const std::string& name, FileKind kind, std::int64_t& size) {
  std::int64_t measured = 0;
  // Measured into a local, so that the caller's size is left as it was on a refusal.
  Refusal refusal = measure(name, kind, measured);
  refusal = ImageFileRefusal(std::move(refusal), name, measured);
  if (!refusal) size = measured;
  return refusal;
}

std::int64_t AudioFrames(std::int64_t samples, std::int64_t rate) {
  if (rate <= 0 || samples <= 0) return 0;
  // samples x 75 stays in range for any length a file can have at any rate
  // a decoder reports (below 2^56 samples).
  return (samples * kFramesPerSecond + rate - 1) / rate;
}

Refusal FinishDiscTable(DiscTable& disc) {
  if (Refusal wrong = CheckOrder(disc)) return wrong;
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    DiscTrack& track = disc.tracks[i];
    // The last track ends at the disc's lead-out, even if session_lead_outs has an entry for its
    // session.
    if (i + 1 == disc.tracks.size()) {
      track.length = disc.lead_out - track.start;
    } else if (const DiscTrack& next = disc.tracks[i + 1]; next.session > track.session) {
      // A refusal here comes after earlier tracks have been given their lengths, so a refused
      // table is left partly filled.
      if (Refusal wrong = EndSession(disc, track, next)) return wrong;
    } else {
      track.length = next.start - track.start;
    }
  }
  return {};
}

}  // namespace dubsort
