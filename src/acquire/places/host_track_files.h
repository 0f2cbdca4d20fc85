#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "program/track_files.h"

namespace dubsort {

// What a drive letter stands for on this machine.
struct DrivePlace {
  enum class Kind {
    kNone,            // no such drive
    kPath,            // a folder, a playlist, a CD drive's device or a disc image
    kDefaultCdDrive,  // the system's default CD drive, looked up when first used
  };
  Kind kind = Kind::kNone;
  std::string path;
};

// Drive places by letter: index 0 is A, 25 is Z.
using DriveMap = std::array<DrivePlace, 26>;

// The environment variable that names drive `letter` (A..Z): DUBSORT_DRIVE_D.
std::string DriveVariable(char letter);

// The drives the environment names: DUBSORT_DRIVE_X for X = A..Z names a
// place; an empty value names no drive. Drive D, when its variable is not
// set, is the system's default CD drive; every other letter without its
// variable names no drive. `lookup` reads one variable (std::getenv).
DriveMap DriveMapFromEnvironment(const std::function<const char*(const char*)>& lookup);

// The track files of this machine: drive letters mapped by the environment
// (DUBSORT_DRIVE_X) to folders of track files or audio files, playlists, CD
// drives or disc images.
std::unique_ptr<TrackFiles> OpenHostTrackFiles();

// Track files served from `drives`. A folder's track files are its files
// named TRACKnn.CDA in any case; a CD drive or a disc image (with libcdio)
// shows one generated TRACKnn.CDA per audio track. A folder of audio files
// and a playlist give their tracks without track files.
std::unique_ptr<TrackFiles> OpenHostTrackFiles(DriveMap drives);

// A DOS path split for the host: "d:\TRACK01.CDA" gives drive 3 (D) and the
// name "TRACK01.CDA".
struct DosPath {
  int drive = 0;  // 0 for A .. 25 for Z
  std::string name;
};

// Splits a DOS path of a file in a drive's root folder ("X:\NAME" or
// "X:NAME"). Returns 0, 76 for a drive part that is not a letter and a
// colon or for a path into a subfolder, or 75 for a name that cannot be a
// file's (empty, "." or "..", or holding "/" or a NUL).
int ParseDosPath(std::string_view dos_path, DosPath& parsed);

}  // namespace dubsort
