#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace dubsort {

// What a run's answer leaves to keep after it: the tape sides with their
// tracks, as numbers a card or a script can use. Times are in hundredths of
// a second, the same times the report and the "Total time" line show.
struct PlanTrack {
  int number = 0;           // CD track number
  std::int64_t length = 0;  // as the sums count it
  // The length as the selection screen shows it, minutes and seconds as the
  // track table holds them: a track file's bytes may say 255:255.
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  TrackDetails details;  // empty texts where the source knew nothing
  // On a side: where the track starts, from the start of the side (the
  // first after the leader), and the side it is pinned to, if any.
  std::optional<std::int64_t> start = {};
  int pinned = 0;
  // The gain in dB its recording is made with, where it was set (--even-loudness).
  std::optional<double> gain_db = {};
};

struct PlanSide {
  std::string name;  // "SIDE ONE" or "SIDE TWO"
  std::vector<PlanTrack> tracks;
  std::int64_t total = 0;  // the running time, normalised as the report prints it
  bool runs_over = false;  // the shortage warning's test (whole seconds); in an extended plan, any time past the side
};

struct TapePlan {
  std::int64_t tape_side = 0;  // one side of the tape
  std::array<PlanSide, 2> sides;
  std::vector<PlanTrack> left_out;  // unmarked, or marked but left out by the plan, in track order
  // What a plan beyond the DOS program's holds: the run named sources or
  // asked for the tape or the plan of both sides. A plan without it is
  // written as it always was.
  bool extended = false;
  std::int64_t leader = 0, gap = 0;  // the tape's, as the sides' times count them
  Fill fill = Fill::kOne;
  Order order = Order::kAny;
  bool exact = true;                        // false: the best plan found in its time
  int marked = 0;                           // the tracks marked on the selection screen
  std::optional<std::string> shortest_tape;  // as the report's last line tells it
};

// The plan of a run that ended with the report (side one the search's
// winner) or with every marked track fitting on side one; nothing for a run
// that ended any other way.
std::optional<TapePlan> BuildTapePlan(const Program& program);

// The time `side` takes on the tape: up to the end of its last track (the
// leader, the tracks and the gaps between them); 0 for a side without tracks.
std::int64_t SideTime(const PlanSide& side);

// The plan as plain text for the tape's card: the side length, each side's
// tracks with number, length and title, its running time and what is left
// of the side (or how far it runs over), then the tracks left out. Text
// from a source is written with "?" for each character that would act
// rather than show (PrintableUtf8).
std::string PlanText(const TapePlan& plan);

// One way of writing a plan, chosen by the name of the file it goes to.
struct PlanFormat {
  std::string_view suffix;  // ".json" in either case; empty for plain text, which any other name gets
  std::string (*write)(const TapePlan& plan);  // null where not `available`
  bool available;           // false in a build without its library
  std::string_view name;    // "JSON"
  std::string_view library; // the library it needs: "nlohmann/json"
};

// The formats, plain text last:
// - JSON (".json"): one object in the schema the man page documents, with
//   nlohmann/json; text from a source keeps its control characters as JSON
//   escapes (DEL and C1 as \u00XX) and gets "?" for the layout controls.
// - plain text: PlanText.
const std::vector<PlanFormat>& PlanFormats();

// The format a plan written to `file` gets.
const PlanFormat& PlanFormatFor(std::string_view file);

// A track's length as the selection screen shows it: "4:05", "255:255".
std::string ShownLength(const PlanTrack& track);

// A time in hundredths as minutes and two-digit seconds ("4:05", "-5:00"),
// the hundredths dropped as the screens drop them.
std::string MinutesSeconds(std::int64_t hundredths);

// The names the options give a fill and an order: "one", "both",
// "balance"; "any", "keep".
const char* FillName(Fill fill);
const char* OrderName(Order order);

}  // namespace dubsort
