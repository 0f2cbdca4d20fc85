#include "app/main_flow.h"

#include <cstdint>

#include "acquire/acquire.h"
#include "app/command_line.h"
#include "console/colours.h"
#include "console/numbers.h"
#include "optimise/plan_step.h"
#include "optimise/search.h"
#include "program/time_arithmetic.h"
#include "report/report.h"
#include "select/select.h"

namespace dubsort {
namespace {

constexpr float kAlternateProgressAnswer = 86420;
constexpr int kMostTracks = 30;

// Start-up steps from the banner to the hand-over to ProcessTracks.
void AskSettingsAndReadTracks(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  ShowBanner(program);
  con.PrintText("");
  // Sources named on the command line take the drive's place.
  const bool sources = !program.source_tracks.empty();
  if (s.DriveLetter.empty() && !sources) s.DriveLetter = con.InputLine("Your CD drive letter", true, Reply::kText).text;
  s.DriveLetter = s.DriveLetter.substr(0, 1);
  while (s.TapeMinutes == 0 || s.TapeMinutes == kAlternateProgressAnswer) {
    con.PrintText("Tape length per side (in minutes)");
    s.TapeMinutes = con.InputLine("(e.g. a 60-minute tape is 30 min. per side) ", true, Reply::kNumber).number;
    if (s.TapeMinutes != kAlternateProgressAnswer) break;
    s.ProgressMode = 3;
    con.PrintText("");
    con.PrintText("Alternate progress display selected.");
    con.PrintText("");
  }
  con.ClearScreen();
  if (sources) {
    TakeSourceTracks(program);
  } else if (s.DriveLetter == "0") {
    ManualTrackEntry(program);
  } else {
    ReadTrackFiles(program);
  }
}

// A failure after the trap was used up: name it, wait for a key, end.
[[noreturn]] void ReportFailure(Program& program, const Failure& failure) {
  Console& con = program.console;
  con.SetColours(colour::kLightGrey, colour::kBlack);
  if (con.screen().cursor_column() != 1) con.PrintText("");
  con.PrintText(std::string(FailureName(failure.code)) + " (failure", false);
  con.PrintNumber(static_cast<float>(failure.code), false);
  con.PrintText(")");
  con.PrintText("Hit any key to return to system");
  con.WaitKey();
  EndProgram(1);
}

// Whether the plan asks for two sides even when every marked track fits on
// side one: sides of equal length, or a track pinned to side two.
bool ShareTheSides(const Program& program) {
  if (program.fill == Fill::kBalance) return true;
  const ProgramState& s = program.state;
  for (int track = 1; track <= s.TrackCount; ++track) {
    if (s.TrackPlay[track] == 1 && program.pins[static_cast<std::size_t>(track)] == 2) return true;
  }
  return false;
}

}  // namespace

void RunProgram(Program& program) {
  ProgramState& s = program.state;
  s.ProgressMode = kDefaultProgressMode;
  s.BestShortfall = kStartBestShortfall;
  if (!program.command_line.empty()) ReadCommandLine(program);
  // The failure trap: armed from here on, taken at most once. The first
  // failure (normally the open of the track file after the disc's last
  // track) abandons the step in progress and goes on with ProcessTracks.
  try {
    AskSettingsAndReadTracks(program);
    ProcessTracks(program);
    return;
  } catch (const Failure& failure) {
    s.TrackCount = static_cast<std::int16_t>(s.FilesRead);
    s.ReadFailureCode = static_cast<float>(failure.code);
  }
  try {
    ProcessTracks(program);
  } catch (const Failure& failure) {
    ReportFailure(program, failure);
  }
}

void ShowBanner(Program& program) {
  Console& con = program.console;
  con.ClearScreen();
  con.SetColours(colour::kWhite, colour::kBlack);
  con.PrintText("Dubsort", false);
  con.SetColours(colour::kLightGrey, colour::kBlack);
  con.PrintText(" - audio CD to cassette tape dubbing        v" DUBSORT_VERSION);
  con.PrintText("(c) The Dubsort authors");
  con.PrintText("");
}

void ProcessTracks(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;

  const double tape_seconds = static_cast<double>(s.TapeMinutes) * 60;
  if (!FitsSingle(tape_seconds)) throw Failure{kOverflow};
  s.TapeSeconds = static_cast<float>(tape_seconds);

  if (s.TrackCount == 0) ManualTrackEntry(program);
  // The DOS program's limit; sources on the command line are read up to
  // 99 tracks in all, which the search handles.
  if (s.TrackCount > kMostTracks && program.source_tracks.empty()) {
    con.PrintText("");
    con.PrintText("Sorry, process is limited to 30 tracks.");
    EndProgram();
  }
  CreateArray(s.ListLines, static_cast<std::size_t>(s.TrackCount) + 2);
  SelectTracks(program);
  CreateArray(s.WorkTable, 100);
  CollectSelectedTracks(program);
  if (PlansBothSides(program)) CheckPinnedTracks(program);
  if (s.SelectedCount == 0) {
    con.PrintText("");
    con.PrintText("Shh! I won't embarass you by telling anyone else about this.");
    con.PrintText("But for future reference, you might want to select some tracks first...");
    con.PrintText("");
  }
  // A leader and gaps take tape too: the total is that of one side of them all.
  AddTapeToTotal(s.RunningTotal, program.tape, s.SelectedCount);
  NormaliseTotal(program);
  con.PrintText("Total time", false);
  con.PrintNumber(s.RunningTotal.minutes, false);
  con.PrintText(":", false);
  con.PrintNumber(s.NormalSeconds, false);
  con.PrintText(":", false);
  con.PrintNumber(s.NormalHundredths);
  if (MarkedTracksFit(s) && !ShareTheSides(program)) {
    con.PrintText("");
    con.PrintText("All tracks will fit on SIDE ONE. No optimisation necessary.");
    program.answer = RunAnswer::kAllFit;
    EndProgram();
  }
  con.PrintText("");
  con.PrintText("Optimising", false);
  con.PrintNumber(s.SelectedCount, false);
  con.PrintText("tracks for a", false);
  con.PrintNumber(s.TapeMinutes, false);
  con.PrintText("minute recording... please wait");
  CreateArray(s.SideOneFlags, static_cast<std::size_t>(s.SelectedCount) + 1);
  // Beyond kMostNumberedRows rows 2^n outgrows the field; the search then
  // numbers its combinations in Program::wide_combination.
  s.CombinationCount = Numbered(s) ? std::int32_t{1} << s.SelectedCount : 0;
  con.PrintText("");
  if (PlansBothSides(program)) {
    PlanBothSides(program);
  } else {
    SearchSideOne(program);
  }
  if (!program.source_tracks.empty()) FindShortestTape(program);
  program.answer = RunAnswer::kReport;
  PrintSideReport(program);
}

}  // namespace dubsort
