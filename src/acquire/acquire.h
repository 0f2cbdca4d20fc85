#pragma once

#include "program/program.h"

namespace dubsort {

// Reads each track's length from the drive's track files, from track 1 up to
// the first file that cannot be read (the end of the disc). On that failure
// it sets TrackCount and ReadFailureCode and throws the Failure on, to the
// main flow's trap.
void ReadTrackFiles(Program& program);

// The tracks of the sources named on the command line, read before the run
// began, into the track table, numbered 1 up across them all.
void TakeSourceTracks(Program& program);

// The read-failure report with its Y/N question (skipped for drive "0"),
// then the typed entry of track lengths as minutes:seconds.
void ManualTrackEntry(Program& program);

}  // namespace dubsort
