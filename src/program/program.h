#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/ending.h"
#include "program/failures.h"
#include "program/program_state.h"
#include "program/track_files.h"
#include "program/wide_number.h"

namespace dubsort {

// The two ends of a run that answer its question, and so leave a plan to keep.
enum class RunAnswer {
  kNone,    // the run ended any other way, or has not ended yet
  kAllFit,  // "All tracks will fit on SIDE ONE": every marked track on side one
  kReport,  // the side report, from the search's winner
};

// The rows whose 2^n combinations the state's 32-bit Combination and
// CombinationCount can number (2^30 + 1 is the last value the search's loop
// reaches). Beyond them the search numbers its combinations in Program.
inline constexpr int kMostNumberedRows = 30;
inline bool Numbered(const ProgramState& s) { return s.SelectedCount <= kMostNumberedRows; }

// The tape beyond the length of its sides, in hundredths: a side of k tracks
// takes leader + the tracks + gap x (k - 1), an empty side nothing. Both 0
// give the plain tape of the DOS runs.
struct TapeModel {
  std::int32_t leader = 0;  // tape lost at the start of each side
  std::int32_t gap = 0;     // silence between two tracks on one side

  std::int64_t Extra(std::int64_t tracks) const { return tracks <= 0 ? 0 : leader + gap * (tracks - 1); }
  // What a side of tracks counted with a gap each takes beyond them: the
  // planners' sums give every track its gap, and this takes the last one back.
  std::int64_t Offset() const { return leader - gap; }
};

// How the two sides are planned: --fill and --order. Fill one with any order
// is the DOS program's plan.
enum class Fill {
  kOne,      // side one as full as possible, side two the rest
  kBoth,     // the most music on the two sides, the rest left out
  kBalance,  // the most music, the sides as equal as they can be
};

enum class Order {
  kAny,   // any tracks on either side
  kKeep,  // each side a run of the list, side two from where side one ends
};

// Where a track goes, or where a pin holds it.
enum class Side : std::uint8_t { kNone = 0, kOne = 1, kTwo = 2 };

// The one context every step takes: the state record, the console it prints
// and reads through, and the track files it reads. No step keeps anything
// anywhere else, so many programs can run in one process.
struct Program {
  ProgramState state;
  Console& console;
  TrackFiles& files;
  std::string command_line;  // the text after the program's name, leading blanks removed
  // By CD track number, what the source knows of each track read (titles,
  // the file); entry 0 is never used. Typed tracks and track files know nothing.
  std::array<TrackDetails, 100> track_details{};
  // Set by the main flow as the run reaches one of its answers, just before
  // it ends there.
  RunAnswer answer = RunAnswer::kNone;
  // Why the source ended the reading, when it ended it for a reason the
  // user should hear (a sheet that cannot be right, a file no decoder reads);
  // told on standard error once the terminal is given back. Empty for the
  // normal end of a disc.
  std::string refusal = {};
  // The tracks of the sources named on the command line, in order, read
  // before anything is drawn; empty in a run of the DOS kind, by drive
  // letter or typed tracks.
  std::vector<SourceTrack> source_tracks = {};
  // The selection screen's keys 1 and 2 pin the highlighted track to side
  // one or two. Off, they flip the mark like any other key, as on the DOS
  // screen.
  bool pin_keys = false;
  // By CD track number, the side a track is pinned to: 0 none, 1 or 2. A
  // pinned track is marked; the selection screen shows and sets the pins,
  // the steps after it honour them. Entry 0 is never used.
  TrackArray pins = {};
  // What the user should hear of tracks that were read, each in one line (a
  // playlist's length standing in for a file it names), in track order;
  // told on standard error with the refusal.
  std::vector<std::string> remarks = {};
  // The tape the sides are planned on (the search's acceptance and the fit test).
  TapeModel tape{};
  // Combination numbers of more than kMostNumberedRows rows: there the main
  // flow sets CombinationCount to 0, and the search tries its combinations
  // by this number and leaves the winner in it, with Combination and
  // BestCombination left at 0. Unused up to kMostNumberedRows rows.
  WideNumber wide_combination{};
  // How the sides are planned; fill one in any order is the DOS program's
  // search.
  Fill fill = Fill::kOne;
  Order order = Order::kAny;
  // After a plan of both sides: each WorkTable row's side (row r at index
  // r - 1), kNone for a marked track left out, and whether the plan is only
  // the best found when its time ran out. Empty after the DOS search, whose
  // SideOneFlags tell the sides.
  std::vector<Side> row_sides = {};
  bool plan_cut_short = false;
  // In a run with sources, the shortest tape that holds every marked track
  // ("C90"), or empty when none does; no value where it is not told.
  std::optional<std::string> shortest_tape = {};
};

// Creates one of the state's arrays with `size` zeroed (or empty) entries. An
// array exists from its creation on and is never created twice.
template <typename T>
void CreateArray(std::vector<T>& array, std::size_t size) {
  if (!array.empty()) throw Failure{kDuplicateDefinition};
  array.assign(size, T{});
}

}  // namespace dubsort
