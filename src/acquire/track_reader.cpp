#include <cstdint>
#include <limits>
#include <string>

#include "acquire/acquire.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

constexpr int kLastTrack = 99;

// A CD frame is 1/75 s but the times are kept in hundredths, so the frames
// are rescaled: frames x 100 / 75, rounded to the nearest, halves to even.
// Done in integers so that no float ever sees the byte.
std::int16_t FramesToHundredths(int frames) { return static_cast<std::int16_t>(ScaleHalfToEven(frames, 100, 75)); }

// Track `track` of the table := `read`, through the working values as the
// reader keeps them.
void StoreTrack(Program& program, int track, SourceTrack& read) {
  ProgramState& s = program.state;
  const TrackLength& length = read.length;
  s.CurrentFrames = static_cast<std::int16_t>(length.part);
  s.CurrentSeconds = static_cast<float>(length.seconds);
  s.CurrentMinutes = static_cast<float>(length.minutes);
  s.TrackMinutes[track] = static_cast<std::int16_t>(s.CurrentMinutes);
  s.TrackSeconds[track] = static_cast<std::int16_t>(s.CurrentSeconds);
  s.TrackHundredths[track] = length.unit == TrackLength::Unit::kFrames ? FramesToHundredths(s.CurrentFrames)
                                                                       : s.CurrentFrames;
  program.track_details[track] = std::move(read.details);
  if (!read.remark.empty()) program.remarks.push_back(std::move(read.remark));
  s.FilesRead += 1;
}

}  // namespace

void ReadTrackFiles(Program& program) {
  ProgramState& s = program.state;
  program.console.PrintText("Accessing CD-ROM...");
  for (int track = 1; track <= kLastTrack; ++track) {
    SourceTrack read;
    // The disc has no other end mark than the first track that cannot be
    // read: normally the one after its last track, which does not exist.
    int code = program.files.ReadTrack(s.DriveLetter, track, read);
    // A length the track table cannot hold is no length a disc has: its
    // source is taken for an unknown medium rather than shown wrong.
    if (code == 0 && !FitsTrackTable(read.length)) {
      code = kUnknownMedium;
      read.refusal = "track " + std::to_string(track) + " is longer than 32767 minutes";
    }
    if (code != 0) {
      program.refusal = std::move(read.refusal);
      s.TrackCount = static_cast<std::int16_t>(s.FilesRead);
      s.ReadFailureCode = static_cast<float>(code);
      throw Failure{code};
    }
    StoreTrack(program, track, read);
  }
  s.TrackCount = static_cast<std::int16_t>(s.FilesRead);
}

void TakeSourceTracks(Program& program) {
  ProgramState& s = program.state;
  int track = 0;
  for (SourceTrack& read : program.source_tracks) StoreTrack(program, ++track, read);
  s.TrackCount = static_cast<std::int16_t>(s.FilesRead);
}

}  // namespace dubsort
