#include "report/report.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

constexpr int kTitleForeground = colour::kLightGrey;
constexpr int kTitleBackground = colour::kLightBlue;  // shows as blue: a background is never bright

// The title, the track numbers of the side on one line and its running
// time (with the tape its leader and gaps take, on a side of the tape);
// leaves the side's normalised total in RunningTotal.
void PrintSide(Program& program, std::string_view title, Side side) {
  ProgramState& s = program.state;
  Console& con = program.console;
  con.SetColours(kTitleForeground, kTitleBackground);
  con.PrintText(title);
  s.RunningTotal = {};
  con.SetColours(colour::kLightGrey, colour::kBlack);
  std::int64_t tracks = 0;
  for (s.RowIndex = 1; s.RowIndex <= s.SelectedCount; ++s.RowIndex) {
    const auto row = static_cast<std::size_t>(s.RowIndex);
    if (SideOfRow(program, row) != side) continue;
    const WorkRow& track = s.WorkTable[row];
    con.PrintNumber(track[kRowTrackNumber], false);
    AddToTotal(s.RunningTotal, track[kRowMinutes], track[kRowSeconds], track[kRowHundredths]);
    ++tracks;
  }
  if (side != Side::kNone) AddTapeToTotal(s.RunningTotal, program.tape, tracks);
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
  return RunsOverTheSide({s.RunningTotal.minutes, s.NormalSeconds}, s.TapeMinutes);
}

bool RunsOverTheSide(const NormalTime& time, float tape_minutes) {
  const double side = static_cast<double>(time.minutes) * kSecondsPerMinute + time.seconds;
  return side > static_cast<double>(tape_minutes) * kSecondsPerMinute;
}

Side SideOfRow(const Program& program, std::size_t row) {
  if (!program.row_sides.empty()) return program.row_sides[row - 1];
  return program.state.SideOneFlags[row] == 1 ? Side::kOne : Side::kTwo;
}

void PrintSideReport(Program& program) {
  Console& con = program.console;
  con.PrintText("");
  PrintSide(program, "      TRACKS: SIDE ONE       ", Side::kOne);
  con.PrintText("");
  PrintSide(program, "      TRACKS: SIDE TWO       ", Side::kTwo);
  const bool short_of_tape = SideTwoTooLong(program.state);
  if (std::count(program.row_sides.begin(), program.row_sides.end(), Side::kNone) > 0) {
    con.PrintText("");
    PrintSide(program, "      TRACKS: LEFT OUT       ", Side::kNone);
  }
  if (short_of_tape) {
    con.PrintText("");
    con.PrintText("There is not enough tape to record all SIDE TWO tracks.");
    con.PrintText("If you want, you can optimise these tracks by re-running Dubsort with");
    con.PrintText("only these tracks selected.");
  }
  for (const std::string& line : PlanEndLines(program.plan_cut_short, program.state.SelectedCount, program.shortest_tape)) {
    con.PrintText("");
    con.PrintText(line);
  }
  EndProgram(0);
}

std::vector<std::string> PlanEndLines(bool cut_short, int marked, const std::optional<std::string>& shortest_tape) {
  std::vector<std::string> lines;
  if (cut_short) lines.push_back("Best found in 2 s; a better plan may exist");
  if (shortest_tape) {
    const std::string tracks = std::to_string(marked) + " marked tracks";
    lines.push_back(shortest_tape->empty() ? "No tape up to C120 holds all " + tracks
                                           : "Shortest tape for all " + tracks + ": " + *shortest_tape);
  }
  return lines;
}

}  // namespace dubsort
