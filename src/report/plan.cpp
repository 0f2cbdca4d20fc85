#include "report/plan.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "console/ascii.h"
#include "console/cp437.h"
#include "program/time_arithmetic.h"
#include "report/plan_json.h"
#include "report/report.h"

namespace dubsort {
namespace {

constexpr std::int64_t kSecond = 100;  // in hundredths

// Any tape length the questions take, however absurd (1e30 minutes), stays a
// number that the plan can hold and a script can read (some 300 million years).
constexpr double kMostHundredths = 1e18;

std::int64_t Hundredths(double minutes, double seconds, double hundredths) {
  const double total = minutes * kHundredthsPerMinute + seconds * kHundredthsPerSecond + hundredths;
  if (!(total < kMostHundredths)) return static_cast<std::int64_t>(kMostHundredths);
  if (!(total > -kMostHundredths)) return static_cast<std::int64_t>(-kMostHundredths);
  return std::llround(total);
}

PlanTrack Track(const Program& program, int number, double minutes, double seconds, double hundredths) {
  return {number, Hundredths(minutes, seconds, hundredths), static_cast<std::int32_t>(minutes),
          static_cast<std::int32_t>(seconds), program.track_details[static_cast<std::size_t>(number)]};
}

PlanTrack RowTrack(const Program& program, const WorkRow& row) {
  PlanTrack track = Track(program, static_cast<int>(row[kRowTrackNumber]), row[kRowMinutes], row[kRowSeconds],
                          row[kRowHundredths]);
  track.pinned = program.pins[static_cast<std::size_t>(track.number)];
  return track;
}

// Whether WorkTable row `row` is on `side`: every row is on side one at the
// all-fit end, which leaves no flags.
bool OnSide(const Program& program, std::size_t row, Side side) {
  if (program.state.SideOneFlags.empty()) return side == Side::kOne;
  return SideOfRow(program, row) == side;
}

// A side's tracks, each with its start (the leader, the tracks before it
// and a gap after each of them), and its running time summed and carried
// by the report's own arithmetic, so that plan and report cannot disagree;
// `plan` gives the tape side and whether the plan is extended.
PlanSide SidePlan(const Program& program, const char* name, Side on, const TapePlan& plan) {
  const ProgramState& s = program.state;
  PlanSide side{name, {}, 0, false};
  TimeTriple total;
  std::int64_t start = program.tape.leader;
  for (int row = 1; row <= s.SelectedCount; ++row) {
    const auto r = static_cast<std::size_t>(row);
    if (!OnSide(program, r, on)) continue;
    const WorkRow& track = s.WorkTable[r];
    side.tracks.push_back(RowTrack(program, track));
    side.tracks.back().start = start;
    start += side.tracks.back().length + program.tape.gap;
    AddToTotal(total, track[kRowMinutes], track[kRowSeconds], track[kRowHundredths]);
  }
  AddTapeToTotal(total, program.tape, static_cast<std::int64_t>(side.tracks.size()));
  const NormalTime normal = Normalise(total);
  side.total = Hundredths(normal.minutes, normal.seconds, normal.hundredths);
  // The warning's whole seconds let a side pass the tape by up to 0.99 s; a
  // plan of the new kinds, whose leader and gaps are times to the hundredth,
  // says so rather than that the side has "0:00 left".
  side.runs_over = RunsOverTheSide(normal, s.TapeMinutes) || (plan.extended && side.total > plan.tape_side);
  return side;
}

// The tracks left out, in track order: those unmarked, and the marked ones
// the plan of both sides found no room for.
std::vector<PlanTrack> LeftOut(const Program& program) {
  const ProgramState& s = program.state;
  std::vector<PlanTrack> tracks;
  std::size_t row = 1;
  for (int number = 1; number <= s.TrackCount; ++number) {
    const auto i = static_cast<std::size_t>(number);
    if (s.TrackPlay[i] != 1) {
      tracks.push_back(Track(program, number, s.TrackMinutes[i], s.TrackSeconds[i], s.TrackHundredths[i]));
    } else if (row <= static_cast<std::size_t>(s.SelectedCount) && OnSide(program, row++, Side::kNone)) {
      tracks.push_back(RowTrack(program, s.WorkTable[row - 1]));
    }
  }
  return tracks;
}

bool AnyPin(const Program& program) {
  for (int number = 1; number <= program.state.TrackCount; ++number) {
    if (program.pins[static_cast<std::size_t>(number)] != 0) return true;
  }
  return false;
}

// " 7   6:30  Artist - Title": the number and the length right-aligned, so
// that the lengths of a side stand in one column; in an extended plan a
// side's track also says where it starts (" 7   6:30   at 12:31") and that
// it is pinned.
std::string TrackLine(const PlanTrack& track, bool extended) {
  std::string line = RightAligned(std::to_string(track.number), 2) + "  " + RightAligned(ShownLength(track), 5);
  if (extended && track.start) line += "   at " + RightAligned(MinutesSeconds(*track.start), 5);
  if (extended && track.pinned) line += "  pinned";
  const std::string title = PrintableUtf8(TitleLine(track.details));
  if (!title.empty()) line += "  " + title;
  return line + "\n";
}

// What is left of the side after its running time, in the whole seconds the
// report shows; or, when the shortage warning would be given, how far the
// side runs over. A side of negative length (the tape question takes -5)
// holds nothing: the plan says so rather than that an empty side runs over.
std::string SideSummary(const PlanSide& side, std::int64_t tape_side) {
  std::string line = "Total running time " + MinutesSeconds(side.total) + ", ";
  if (tape_side < 0) return line + "the side's length is negative\n";
  if (side.runs_over) {
    // Part of a second over counts as a second over.
    const std::int64_t over = side.total - tape_side;
    const std::int64_t rounded_up = (over + kSecond - 1) / kSecond * kSecond;
    return line + "runs over by " + MinutesSeconds(rounded_up) + ": not enough tape for all its tracks\n";
  }
  // The tape that is left, floored to what the line shows: it never
  // promises a second that is not there.
  const std::int64_t left = tape_side - side.total;
  return line + MinutesSeconds(left < 0 ? 0 : left) + " left\n";
}

// "5 s", "2.5 s": a leader or a gap as the options give it.
std::string SecondsText(std::int64_t hundredths) {
  std::string text = std::to_string(hundredths / kSecond);
  if (const std::int64_t part = hundredths % kSecond) {
    text += (part < 10 ? ".0" : ".") + std::to_string(part);
    while (text.back() == '0') text.pop_back();
  }
  return text + " s";
}

// The first lines of an extended plan: the tape beyond the side's length,
// and how the sides were planned.
std::string ExtendedHeading(const TapePlan& plan) {
  std::string text;
  if (plan.leader > 0) text += ", leader " + SecondsText(plan.leader);
  if (plan.gap > 0) text += ", gap " + SecondsText(plan.gap);
  text += "\n";
  if (plan.fill != Fill::kOne || plan.order != Order::kAny) {
    text += std::string("Fill ") + FillName(plan.fill) + (plan.order == Order::kKeep ? ", the list's order kept" : "") + "\n";
  }
  return text;
}

// The last lines of an extended plan, as the report ends.
std::string ExtendedEnd(const TapePlan& plan) {
  std::string text;
  for (const std::string& line : PlanEndLines(!plan.exact, plan.marked, plan.shortest_tape)) text += "\n" + line + "\n";
  return text;
}

}  // namespace

std::optional<TapePlan> BuildTapePlan(const Program& program) {
  if (program.answer == RunAnswer::kNone) return std::nullopt;
  const ProgramState& s = program.state;
  TapePlan plan;
  plan.tape_side = Hundredths(s.TapeMinutes, 0, 0);
  plan.extended = !program.source_tracks.empty() || program.tape.leader != 0 || program.tape.gap != 0 ||
                  program.fill != Fill::kOne || program.order != Order::kAny || AnyPin(program);
  plan.sides[0] = SidePlan(program, "SIDE ONE", Side::kOne, plan);
  plan.sides[1] = SidePlan(program, "SIDE TWO", Side::kTwo, plan);
  plan.left_out = LeftOut(program);
  plan.leader = program.tape.leader;
  plan.gap = program.tape.gap;
  plan.fill = program.fill;
  plan.order = program.order;
  plan.exact = !program.plan_cut_short;
  plan.marked = s.SelectedCount;
  plan.shortest_tape = program.shortest_tape;
  return plan;
}

std::int64_t SideTime(const PlanSide& side) {
  return side.tracks.empty() ? 0 : side.tracks.back().start.value_or(0) + side.tracks.back().length;
}

std::string PlanText(const TapePlan& plan) {
  std::string text = "Tape plan, " + MinutesSeconds(plan.tape_side) + " per side";
  text += plan.extended ? ExtendedHeading(plan) : "\n";
  for (const PlanSide& side : plan.sides) {
    text += "\n" + side.name + "\n";
    if (side.tracks.empty()) text += "(no tracks)\n";
    for (const PlanTrack& track : side.tracks) text += TrackLine(track, plan.extended);
    text += SideSummary(side, plan.tape_side);
  }
  if (!plan.left_out.empty()) {
    text += "\nLeft out\n";
    for (const PlanTrack& track : plan.left_out) text += TrackLine(track, plan.extended);
  }
  if (plan.extended) text += ExtendedEnd(plan);
  return text;
}

const std::vector<PlanFormat>& PlanFormats() {
  static const std::vector<PlanFormat> kFormats = {
      JsonPlanFormat(),
      {"", PlanText, true, "plain-text", ""},
  };
  return kFormats;
}

const PlanFormat& PlanFormatFor(std::string_view file) {
  const std::vector<PlanFormat>& formats = PlanFormats();
  for (const PlanFormat& format : formats) {
    if (EndsWithIgnoringCase(file, format.suffix)) return format;
  }
  return formats.back();
}

std::string ShownLength(const PlanTrack& track) {
  return std::to_string(track.minutes) + (track.seconds <= 9 ? ":0" : ":") + std::to_string(track.seconds);
}

std::string MinutesSeconds(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negated as unsigned, which holds the magnitude of every value.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredths) : hundredths;
  const std::uint64_t seconds = magnitude / kSecond;
  const std::uint64_t rest = seconds % 60;
  return (negative ? "-" : "") + std::to_string(seconds / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

const char* FillName(Fill fill) {
  switch (fill) {
    case Fill::kBoth: return "both";
    case Fill::kBalance: return "balance";
    case Fill::kOne: break;
  }
  return "one";
}

const char* OrderName(Order order) { return order == Order::kKeep ? "keep" : "any"; }

}  // namespace dubsort
