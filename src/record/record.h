#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program/read_record.h"
#include "record/side_file.h"
#include "report/plan.h"

namespace dubsort {

// The recording of each side as one file to play into the tape deck,
// after the run (--record DIR, --record-format, --even-loudness).

struct RecordRequest {
  std::string folder;                        // DIR
  RecordFormat format = RecordFormat::kFlac;
  bool even_loudness = false;
};

// Why this build cannot make the recordings `request` asks for, naming the
// option and the library it lacks ("--even-loudness needs libebur128: this
// dubsort was built without libebur128 (...)"); empty when it can.
std::string RecordingUnavailable(const RecordRequest& request);

// The line for standard error about the first track of the plan's sides
// that has no audio to record ("--record: track 4 has no audio file (a
// typed length)"); empty when every track has.
std::string TrackWithoutAudio(const TapePlan& plan);

// Where a recording says how it goes.
struct RecordingOutput {
  int terminal = -1;  // standard error, when it is a terminal, for the progress lines; -1: none
  std::function<void(const std::string&)> tell;  // one line for standard error
};

// One track's loudness as its recording would have it without a gain.
struct TrackLoudness {
  double loudness;   // integrated, in LUFS; -infinity for silence
  double true_peak;  // in dBTP; -infinity for silence
};

// One track's gain for even loudness, in hundredths of a dB.
struct EvenGain {
  double gain_db;  // the gain to record it with
  double lowered;  // how much less that is than its loudness asks, for its true peak
};

// The gains that bring every track to the loudness of the quietest one
// (silent ones are left as they are), each lowered where it would raise
// the track's true peak above -1 dBTP. Rounded to hundredths of a dB, so
// that what the plan says is what is recorded.
std::vector<EvenGain> EvenGains(const std::vector<TrackLoudness>& tracks);

// --even-loudness: measures each track of the sides as its recording holds
// it (EBU R128 by libebur128) and sets its gain_db to EvenGains'; tells,
// for each track whose gain is lowered for its true peak, by how much.
// False, after telling why, when a track cannot be measured.
bool EvenTheLoudness(TapePlan& plan, const RecordingOutput& output);

// Records each side that has tracks into the request's folder (made, with
// the folders above it, where missing): side-N.flac (or .wav) holding the
// leader as silence, then the side's tracks, each at its planned start
// (44100 x start / 100 samples) and at its gain, with the gaps silent,
// the file exactly as long as the side's time; then side-N.cue and
// side-N.m3u8. Every file goes through the one writer (OutputFile), so a
// file the run read is never replaced and a file half written never
// outlives the run. False, after telling why, at the first failure; the
// sides recorded before it stay.
bool RecordSides(const TapePlan& plan, const RecordRequest& request, const ReadRecord& read,
                 const RecordingOutput& output);

}  // namespace dubsort
