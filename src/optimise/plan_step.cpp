/*
 * Hands the marked tracks to the side planner and brings its answers back into the program.
 * Request builds the planner's input afresh for each of the three entry points that need it,
 * reading WorkTable rows 1..SelectedCount, so the table must be filled before they are called.
 * PlansBothSides looks only at the fill, the order and the pins of marked tracks. The pin check
 * prints its finding and ends the run, while the plan and the shortest tape are stored in the
 * program.
 */
#include "optimise/plan_step.h"

#include <cstddef>
#include <string>

#include "console/keys.h"
#include "optimise/search.h"
#include "optimise/sides_plan.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

// The marked tracks as the planner takes them: each WorkTable row's length
// in hundredths, and its track's pin.
SidesRequest Request(const Program& program) {
  const ProgramState& s = program.state;
  SidesRequest request;
  request.side_seconds = s.TapeSeconds;
  request.tape = program.tape;
  request.fill = program.fill;
  request.order = program.order;
  for (int row = 1; row <= s.SelectedCount; ++row) {
    const WorkRow& track = s.WorkTable[static_cast<std::size_t>(row)];
    request.lengths.push_back(RowHundredths(track));
    const auto number = static_cast<std::size_t>(track[kRowTrackNumber]);
    // Pins are kept by track number, not by row, so the row's own track number is looked up first.
    // Lengths and pins are pushed together, which puts row r at index r - 1 in both.
    request.pins.push_back(static_cast<Side>(program.pins[number]));
  }
  return request;
}

const char* SideName(Side side) { return side == Side::kOne ? "SIDE ONE" : "SIDE TWO"; }

// Minutes and seconds, a part of a second counting as a whole one: by how much
// pinned tracks run over is never told short.
std::string OverBy(std::int64_t hundredths) {
  // 6101 hundredths become 62 seconds and print as 1:02, while an exact 6100 stays at 1:01.
  const std::int64_t seconds = (hundredths + 99) / 100;
  const std::int64_t rest = seconds % 60;
  return std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

}  // namespace

bool PlansBothSides(const Program& program) {
  if (program.fill != Fill::kOne || program.order == Order::kKeep) return true;
  const ProgramState& s = program.state;
  for (int track = 1; track <= s.TrackCount; ++track) {
    // A pin on a track that is not marked does not count, since that track never reaches the
    // planner.
    if (s.TrackPlay[track] == 1 && program.pins[static_cast<std::size_t>(track)] != 0) return true;
  }
  return false;
}

void CheckPinnedTracks(Program& program) {
  const std::optional<PinTrouble> trouble = CheckPins(Request(program));
  if (!trouble) return;
  Console& con = program.console;
  const ProgramState& s = program.state;
  // The trouble names WorkTable rows; the user knows tracks by number, so each row is translated
  // before it is printed.
  const auto track_of = [&s](int row) { return std::to_string(static_cast<int>(s.WorkTable[static_cast<std::size_t>(row)][kRowTrackNumber])); };
  con.PrintText("");
  if (trouble->kind == PinTrouble::Kind::kTooLong) {
    con.PrintText(std::string("The tracks pinned to ") + SideName(trouble->side) + " run over it by " +
                  OverBy(trouble->Excess()) + ".");
  } else {
    con.PrintText("Pinned out of the list's order: track " + track_of(trouble->side_two_row) +
                  " on SIDE TWO comes before " + track_of(trouble->side_one_row) + " on SIDE ONE.");
  }
  EndProgram(1);
}

void PlanBothSides(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  PlanLimits limits;
  // Keys other than ESC are swallowed, as the search swallows them.
  limits.stop = [&con] { return con.PollKey() == key::kEsc; };
  const SidesPlan plan = PlanSides(Request(program), limits);
  if (plan.end == PlanEnd::kCancelled) CancelSearch(con);
  program.row_sides = plan.sides;
  program.plan_cut_short = plan.end == PlanEnd::kBestFound;
  for (int row = 1; row <= s.SelectedCount; ++row) {
    // The planner counts rows from 0 and the flags from 1, so row 1 takes sides[0].
    s.SideOneFlags[static_cast<std::size_t>(row)] = plan.sides[static_cast<std::size_t>(row - 1)] == Side::kOne ? 1 : 0;
  }
  con.ClearScreen();
}

void FindShortestTape(Program& program) {
  const std::optional<TapePreset> tape = ShortestTape(Request(program));
  // An empty name records that no preset holds the tracks.
  program.shortest_tape = tape ? std::string(tape->name) : std::string();
}

}  // namespace dubsort
