#pragma once

#include <string>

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

// Why something from outside cannot be read: the failure number the screens
// show, and one line for the user saying what is wrong. A reader of text
// starts the line with the line number ("7: INDEX 01 at 74:10:00 lies past
// the end of album.wav (74:02:31)"); whoever knows the file's name puts it
// in front (Within). An empty text means only the number is known, as for
// the end of a disc, which needs no explaining.
struct Refusal {
  int code = 0;  // 0: nothing refused
  std::string text;
  explicit operator bool() const { return code != 0; }
};

inline Refusal Refuse(int code, std::string text = {}) { return {code, std::move(text)}; }

// "7: what" for line 7 of a text; `what` alone where the line is not known (0).
Refusal RefuseAtLine(int code, int line, const std::string& what);

// The refusal as one reading of `name` gave it: "album.cue:7: what" for a
// line of it, "album.cue: what" otherwise; nothing is added to a refusal
// without a text.
Refusal Within(const std::string& name, Refusal refusal);

}  // namespace dubsort
