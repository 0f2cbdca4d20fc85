#include "report/plan.h"

#include <cmath>
#include <cstddef>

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

// A side of the WorkTable rows whose flag is `flag` (every row when there are
// no flags: the all-fit end). Its total is summed and normalised by the
// report's own arithmetic, on a copy of the state, so that plan and report
// cannot disagree and the run's state stays as the report left it.
PlanSide SidePlan(const Program& program, const char* name, std::int16_t flag) {
  Program scratch{program.state, program.console, program.files, {}};
  ProgramState& s = scratch.state;
  PlanSide side{name, {}, 0, false};
  s.RunningTotal = {};
  for (int row = 1; row <= s.SelectedCount; ++row) {
    const auto r = static_cast<std::size_t>(row);
    const bool on_side = s.SideOneFlags.empty() ? flag == 1 : s.SideOneFlags[r] == flag;
    if (!on_side) continue;
    const WorkRow& track = s.WorkTable[r];
    side.tracks.push_back(Track(program, static_cast<int>(track[4]), track[1], track[2], track[3]));
    AddToTotal(s.RunningTotal, track[1], track[2], track[3]);
  }
  NormaliseTotal(scratch);
  side.total = Hundredths(s.RunningTotal.minutes, s.NormalSeconds, s.NormalHundredths);
  side.runs_over = SideTwoTooLong(s);
  return side;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

// " 7   6:30  Artist - Title": the number and the length right-aligned, so
// that the lengths of a side stand in one column.
std::string TrackLine(const PlanTrack& track) {
  std::string line = RightAligned(std::to_string(track.number), 2) + "  " + RightAligned(ShownLength(track), 5);
  const std::string title = PrintableUtf8(TitleLine(track.details));
  if (!title.empty()) line += "  " + title;
  return line + "\n";
}

// What is left of the side after its running time, in the whole seconds the
// report shows; or, when the shortage warning would be given, how far the
// side runs over. A side of negative length (the tape question takes -5)
// holds nothing: the plan says so rather than that an empty side runs over.
std::string SideSummary(const PlanSide& side, std::int64_t tape_side) {
  const std::int64_t shown = side.total / kSecond * kSecond;
  std::string line = "Total running time " + MinutesSeconds(side.total) + ", ";
  if (tape_side < 0) return line + "the side's length is negative\n";
  if (side.runs_over) {
    // Part of a second over counts as a second over.
    const std::int64_t over = shown - tape_side;
    const std::int64_t rounded_up = (over + kSecond - 1) / kSecond * kSecond;
    return line + "runs over by " + MinutesSeconds(rounded_up) + ": not enough tape for all its tracks\n";
  }
  const std::int64_t left = tape_side - shown;
  return line + MinutesSeconds(left < 0 ? 0 : left) + " left\n";
}

}  // namespace

std::optional<TapePlan> BuildTapePlan(const Program& program) {
  if (program.answer == RunAnswer::kNone) return std::nullopt;
  const ProgramState& s = program.state;
  TapePlan plan;
  plan.tape_side = Hundredths(s.TapeMinutes, 0, 0);
  plan.sides[0] = SidePlan(program, "SIDE ONE", 1);
  if (program.answer == RunAnswer::kReport) {
    plan.sides[1] = SidePlan(program, "SIDE TWO", 0);
  } else {
    plan.sides[1] = {"SIDE TWO", {}, 0, false};
  }
  for (int number = 1; number <= s.TrackCount; ++number) {
    const auto i = static_cast<std::size_t>(number);
    if (s.TrackPlay[i] == 1) continue;
    plan.left_out.push_back(Track(program, number, s.TrackMinutes[i], s.TrackSeconds[i], s.TrackHundredths[i]));
  }
  return plan;
}

std::string PlanText(const TapePlan& plan) {
  std::string text = "Tape plan, " + MinutesSeconds(plan.tape_side) + " per side\n";
  for (const PlanSide& side : plan.sides) {
    text += "\n" + side.name + "\n";
    if (side.tracks.empty()) text += "(no tracks)\n";
    for (const PlanTrack& track : side.tracks) text += TrackLine(track);
    text += SideSummary(side, plan.tape_side);
  }
  if (!plan.left_out.empty()) {
    text += "\nLeft out\n";
    for (const PlanTrack& track : plan.left_out) text += TrackLine(track);
  }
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

}  // namespace dubsort
