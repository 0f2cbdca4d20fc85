#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "acquire/acquire.h"
#include "console/ascii.h"
#include "console/colours.h"
#include "console/numbers.h"

namespace dubsort {
namespace {

constexpr std::int16_t kLastTrack = 99;
constexpr float kHighestSeconds = 59;
constexpr std::int16_t kTypedHundredths = 50;
constexpr double kHighestMinutes = std::numeric_limits<std::int16_t>::max();

// A double stored in a single: a value beyond the largest finite single
// becomes an infinity of its sign, where a plain cast would be undefined.
float ToSingle(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (std::fabs(value) > FLT_MAX) return value > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(value);
}

// The explanation for the failures users can do something about; empty for
// the others. `drive` is the drive letter in upper case.
std::string Explanation(float code, const std::string& drive) {
  if (code == kDeviceFault) return "- Device I/O error (this program cannot read CDA track info in MS-DOS mode)";
  if (code == kDriveNotReady) return "- Drive not ready.";
  if (code == kPathNotFound) return "- Invalid drive specification. Drive " + drive + " not found.";
  if (code == kFileAccess) return "- Cannot read from this device. It may contain an ECD or data CD";
  return {};
}

// Why the disc could not be read, and whether to type the tracks in.
// Returns only on "y"; "n" ends the program.
void ReportReadFailure(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  const std::string drive = AsciiUpper(s.DriveLetter);
  con.PrintText("");
  con.PrintText("System responded", false);
  con.PrintNumber(s.ReadFailureCode, false);
  if (const std::string explanation = Explanation(s.ReadFailureCode, drive); !explanation.empty()) {
    con.PrintText(explanation);
  }
  // After an explanation this leaves a blank line; otherwise it only ends the
  // "System responded" line.
  con.PrintText("");
  con.SetColours(colour::kWhite, colour::kBlack);
  con.PrintText("CD-ROM drive " + drive + " could not be read. Enter tracks manually (Y/N)?");
  // Waiting blocks where polling would spin; the keys and their order are the
  // same. Every other key, extended ones included, is ignored unechoed.
  for (;;) {
    const std::string answer = AsciiLower(con.WaitKey());
    if (answer == "y") return;
    if (answer == "n") EndProgram();
  }
}

// The entry screen with its example line, once the user chose to type.
void ShowEntryScreen(Program& program) {
  Console& con = program.console;
  con.ClearScreen();
  con.SetColours(colour::kWhite, colour::kBlack);
  con.PrintText("Please input minutes:seconds for each track, seperated by a colon.");
  con.PrintText("  EX: ", false);
  con.SetColours(colour::kLightGrey, colour::kBlue);
  con.PrintText("Track 1:", false);
  con.SetColours(colour::kLightGrey, colour::kBlack);
  con.PrintText(" 6:42");
  con.PrintText("If there are no more tracks, just press <ENTER> again to finish.");
  con.PrintText("");
}

void PromptForTrack(Program& program) {
  Console& con = program.console;
  const std::int16_t track = program.state.TrackCount;
  con.SetColours(colour::kLightGrey, colour::kBlue);
  con.PrintText(track < 10 ? "Track " : "Track", false);
  con.PrintNumber(track, false);
  con.PrintText(":", false);
  con.SetColours(colour::kLightGrey, colour::kBlack);
}

// The minutes would not fit TrackMinutes, or a part did not fit a single.
bool MinutesTooLarge(float minutes) { return !std::isfinite(minutes) || std::nearbyint(minutes) > kHighestMinutes; }

}  // namespace

void ManualTrackEntry(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  if (s.DriveLetter != "0") ReportReadFailure(program);
  ShowEntryScreen(program);
  s.TrackCount = 1;

  // The two parts of the last line that held a colon, kept for lines without
  // one: such a line repeats the previous time (or 0:00 before any colon).
  std::string minutes_text;
  std::string seconds_text;
  for (;;) {
    PromptForTrack(program);
    const std::string line = con.InputLine(" ", false, Reply::kText).text;
    if (line.empty()) {
      --s.TrackCount;
      return;
    }
    if (const std::size_t colon = line.rfind(':'); colon != std::string::npos) {
      minutes_text = line.substr(0, colon);
      seconds_text = line.substr(colon + 1);
    }
    s.CurrentMinutes = ToSingle(TextToNumber(minutes_text));
    s.CurrentSeconds = ToSingle(TextToNumber(seconds_text));

    if (s.CurrentMinutes < 0 || s.CurrentSeconds < 0) {
      con.PrintText("Very funny.");
      continue;
    }
    if (s.CurrentSeconds > kHighestSeconds || MinutesTooLarge(s.CurrentMinutes)) {
      con.PrintText("Invalid, please re-enter...");
      continue;
    }
    // Track 99 is stored too, so that TrackCount always counts stored tracks.
    s.TrackMinutes[s.TrackCount] = static_cast<std::int16_t>(std::nearbyint(s.CurrentMinutes));
    s.TrackSeconds[s.TrackCount] = static_cast<std::int16_t>(std::nearbyint(s.CurrentSeconds));
    s.TrackHundredths[s.TrackCount] = kTypedHundredths;
    if (s.TrackCount == kLastTrack) return;
    ++s.TrackCount;
  }
}

}  // namespace dubsort
