#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace dubsort {

// Failure numbers of file access.
inline constexpr int kDeviceFault = 57;       // device or medium failure
inline constexpr int kUnknownUnit = 68;       // the unit is unknown
inline constexpr int kFileLocked = 70;        // locked by another program
inline constexpr int kDriveNotReady = 71;     // no disc in the drive
inline constexpr int kUnknownMedium = 72;     // a medium of unknown kind
inline constexpr int kFileAccess = 75;        // missing, or refused for another reason
inline constexpr int kPathNotFound = 76;      // the drive does not exist

// Read-only access to files by DOS path ("D:\TRACK01.CDA"). The host
// implementation maps drive letters to places on this machine; tests use files
// kept in memory.
class TrackFiles {
 public:
  virtual ~TrackFiles() = default;
  // Opens the file for reading only (never creating it), reads up to `count`
  // bytes from its start into `bytes` and closes it. Returns 0, or the
  // failure number of the open or the read.
  virtual int ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) = 0;
};

// The track files of this machine: drive letters mapped by the environment
// (DUBSORT_DRIVE_X) to folders of track files, CD drives or disc images.
std::unique_ptr<TrackFiles> OpenHostTrackFiles();

}  // namespace dubsort
