#pragma once

namespace dubsort {

// An operation that could not be carried out, such as opening a track file.
// `code` is one of the failure numbers below. The main flow's failure trap
// catches it.
struct Failure {
  int code = 0;
};

// The failure numbers. Those of file access are the only ones a track source
// gives; the read-failure report shows them and explains some.
inline constexpr int kOverflow = 6;              // a value too large for its type
inline constexpr int kDuplicateDefinition = 10;  // an array created twice
inline constexpr int kDeviceFault = 57;          // device or medium failure
inline constexpr int kUnknownUnit = 68;          // the unit is unknown
inline constexpr int kFileLocked = 70;           // locked by another program
inline constexpr int kDriveNotReady = 71;        // no disc in the drive
inline constexpr int kUnknownMedium = 72;        // a medium of unknown kind
inline constexpr int kFileAccess = 75;           // missing, or refused for another reason
inline constexpr int kPathNotFound = 76;         // the drive does not exist

// The name a failure is reported by once the trap is used up ("Overflow").
const char* FailureName(int code);

}  // namespace dubsort
