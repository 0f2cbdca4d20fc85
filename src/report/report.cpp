#include "report/report.h"

#include <cstddef>
#include <string_view>

#include "console/colours.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

constexpr int kTitleForeground = colour::kLightGrey;
constexpr int kTitleBackground = colour::kLightBlue;  // shows as blue: a background is never bright

// The title, the side's track numbers on one line and its running time;
// leaves the side's normalised total in RunningTotal.
void PrintSide(Program& program, std::string_view title, std::int16_t flag) {
  ProgramState& s = program.state;
  Console& con = program.console;
  con.SetColours(kTitleForeground, kTitleBackground);
  con.PrintText(title);
  s.RunningTotal = {};
  con.SetColours(colour::kLightGrey, colour::kBlack);
  for (s.RowIndex = 1; s.RowIndex <= s.SelectedCount; ++s.RowIndex) {
    const auto row = static_cast<std::size_t>(s.RowIndex);
    if (s.SideOneFlags[row] != flag) continue;
    const WorkRow& track = s.WorkTable[row];
    con.PrintNumber(track[kRowTrackNumber], false);
    AddToTotal(s.RunningTotal, track[kRowMinutes], track[kRowSeconds], track[kRowHundredths]);
  }
  NormaliseTotal(program);
  con.PrintText("");
  con.PrintText("Total running time   ", false);
  const auto minutes = static_cast<long long>(s.RunningTotal.minutes);
  con.PrintFormatted(s.NormalSeconds <= 9 ? "##:0#" : "##:##", {minutes, s.NormalSeconds});
}

}  // namespace

// The hundredths take no part, so a side of exactly 30:00.xx fits 30
// minutes. Compared in seconds so that a side of 22.5 minutes is not given
// 22:50.
bool SideTwoTooLong(const ProgramState& s) {
  const double side_two = static_cast<double>(s.RunningTotal.minutes) * kSecondsPerMinute + s.NormalSeconds;
  return side_two > static_cast<double>(s.TapeMinutes) * kSecondsPerMinute;
}

void PrintSideReport(Program& program) {
  Console& con = program.console;
  con.PrintText("");
  PrintSide(program, "      TRACKS: SIDE ONE       ", 1);
  con.PrintText("");
  PrintSide(program, "      TRACKS: SIDE TWO       ", 0);
  if (SideTwoTooLong(program.state)) {
    con.PrintText("");
    con.PrintText("There is not enough tape to record all SIDE TWO tracks.");
    con.PrintText("If you want, you can optimise these tracks by re-running Dubsort with");
    con.PrintText("only these tracks selected.");
  }
  EndProgram(0);
}

}  // namespace dubsort
