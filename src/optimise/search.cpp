#include "optimise/search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "optimise/progress.h"
#include "optimise/subset_totals.h"
#include "program/time_arithmetic.h"

// The search must give exactly the winner of trying every combination in
// order (the lowest combination wins a tie), but 2^30 combinations at one poll,
// one decode and one sum each would take minutes. So combinations are tried
// one at a time only while keys are waiting, because each poll takes one key
// and ESC must cancel at exactly its combination. Once a poll finds no key, the
// combinations up to the next chunk boundary are passed over together: the
// progress indicator is brought to where a call for each of them would leave
// it, and the keyboard is polled again. What the combinations passed over
// leave behind (the best so far, the last one's flags and sums) is worked out
// only where it can be seen: at the end, and at ESC. The best is then found
// over all the combinations before that point at once (SubsetTotals), which
// gives the same winner as trying them in order.

namespace dubsort {
namespace {

// A search is cut into at most 2^2 = 4 chunks, none smaller than 2^20
// combinations (so up to 20 rows it is one chunk). Passing over a chunk takes
// a microsecond or so, and the whole search well under a millisecond, so a
// key pressed in a terminal is seen at once all the same.
constexpr int kChunkCountBits = 2;
constexpr int kOneChunkUpTo = 20;
constexpr std::int32_t kFewestForSkippingBar = 128;

std::int64_t RowHundredths(const WorkRow& row) {
  return std::llround(row[kRowMinutes] * kHundredthsPerMinute + row[kRowSeconds] * kHundredthsPerSecond +
                     row[kRowHundredths]);
}

// Acceptance compares the rounded seconds, so the highest accepted total may
// lie above the side itself: on a side of 1350.25 s, 1350.40 s rounds to 1350.
std::int64_t HighestAcceptedTotal(float tape_seconds) {
  constexpr double kFar = 1e15;  // beyond any total; also keeps a NaN side from accepting anything
  double below = std::ceil(static_cast<double>(tape_seconds)) - 1;  // the last whole second below the side
  if (!(below >= -kFar)) below = -kFar;
  below = std::min(below, kFar);
  return HighestTotalRoundingTo(static_cast<std::int64_t>(below));
}

float Shortfall(float tape_seconds, std::int64_t side_one_seconds) {
  return static_cast<float>(static_cast<double>(tape_seconds) - static_cast<double>(side_one_seconds));
}

[[noreturn]] void CancelSearch(Console& con) {
  con.PrintText("");
  con.PrintText("Cancelled: Program was aborted by the user.");
  EndProgram(0);
}

void ShowProgress(Program& program) {
  const float mode = program.state.ProgressMode;
  if (mode == 3) ShowTrackProgress(program);
  if (mode == 2) ShowBarProgress(program);
  if (mode == 1) ShowPercentProgress(program);
}

// RunningTotal := the sum of the rows flagged for side one, then
// SideOneSeconds, as the search leaves them for each combination it tries.
void SumSideOne(Program& program) {
  ProgramState& s = program.state;
  s.RunningTotal = {};
  for (s.RowIndex = 1; s.RowIndex <= s.SelectedCount; ++s.RowIndex) {
    const auto row = static_cast<std::size_t>(s.RowIndex);
    if (s.SideOneFlags[row] != 1) continue;
    const WorkRow& track = s.WorkTable[row];
    AddToTotal(s.RunningTotal, track[kRowMinutes], track[kRowSeconds], track[kRowHundredths]);
  }
  ComputeSideOneSeconds(program);
}

// One combination tried by itself: decoded, shown, summed and compared.
void TryCombination(Program& program) {
  ProgramState& s = program.state;
  DecodeCombination(program);
  ShowProgress(program);
  SumSideOne(program);
  if (!(static_cast<double>(s.SideOneSeconds) < static_cast<double>(s.TapeSeconds))) return;
  const float shortfall = Shortfall(s.TapeSeconds, s.SideOneSeconds);
  if (shortfall < s.BestShortfall) {
    s.BestShortfall = shortfall;
    s.BestCombination = s.Combination;
  }
}

// Whether the indicator gets from one chunk end to the next in one step.
bool SkipsProgress(const ProgramState& s) {
  return s.ProgressMode == 1 || (s.ProgressMode == 2 && s.CombinationCount >= kFewestForSkippingBar);
}

// The combinations at which the indicator draws something, apart from the
// chunk ends that are replayed anyway. For percent and bar: the first, and
// the first of each new percentage and bar length; between them a call draws
// nothing and leaves its fields as the call before it would have.
std::vector<std::int32_t> ProgressChanges(const ProgramState& s) {
  if (s.ProgressMode == 3) {
    // Beyond that many tracks only the first call draws; otherwise the screen
    // keeps nothing but the digits of the last call.
    if (s.TrackCount > kMostTracksForDigits) return {1};
    return {};
  }
  if (s.ProgressMode != 1 && s.ProgressMode != 2) return {};
  const std::int64_t count = s.CombinationCount;
  auto first_reaching = [&](std::int64_t part, std::int64_t whole) {
    return static_cast<std::int32_t>((part * count + whole - 1) / whole);
  };
  std::vector<std::int32_t> changes{1};
  for (int percent = 1; percent <= kPercentScale; ++percent) changes.push_back(first_reaching(percent, kPercentScale));
  for (int cells = 1; cells <= kBarWidth; ++cells) changes.push_back(first_reaching(cells, kBarWidth));
  std::sort(changes.begin(), changes.end());
  changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
  return changes;
}

// What passing over combinations in bulk needs, built when a poll first
// finds no key.
struct Bulk {
  Bulk(const ProgramState& s, float start_shortfall, std::int32_t start_combination)
      : totals(RowTotals(s)), progress_changes(SkipsProgress(s) ? std::vector<std::int32_t>{} : ProgressChanges(s)),
        chunk_bits(std::max(s.SelectedCount - kChunkCountBits, std::min<int>(s.SelectedCount, kOneChunkUpTo))),
        start_shortfall(start_shortfall), start_combination(start_combination) {}

  static std::vector<std::int64_t> RowTotals(const ProgramState& s) {
    std::vector<std::int64_t> rows;
    rows.reserve(static_cast<std::size_t>(std::max<int>(s.SelectedCount, 0)));
    for (int row = 1; row <= s.SelectedCount; ++row) {
      rows.push_back(RowHundredths(s.WorkTable[static_cast<std::size_t>(row)]));
    }
    return rows;
  }

  SubsetTotals totals;
  std::vector<std::int32_t> progress_changes;
  int chunk_bits;
  float start_shortfall;  // the best as the search found it
  std::int32_t start_combination;
  // Since the last combination passed over: the best so far does not count
  // it, and the flags and sums are not its own.
  bool best_behind = false;
  bool fields_behind = false;
};

// The last combination of the chunk that `first` starts; the combinations
// 2^n and above (all rows) join the chunk before them.
std::int32_t ChunkEnd(const ProgramState& s, const Bulk& bulk, std::int32_t first) {
  const std::int64_t chunk = std::int64_t{1} << bulk.chunk_bits;
  const std::int64_t end = (first / chunk + 1) * chunk - 1;
  const std::int64_t all_rows_from = std::int64_t{1} << s.SelectedCount;
  if (end >= all_rows_from - 1) return s.CombinationCount;
  return static_cast<std::int32_t>(std::min<std::int64_t>(end, s.CombinationCount));
}

// Leaves the screen and the indicator's fields as calls for every combination
// first..last would. The percentage and the bar get there in one step; the
// digits of mode 3, and a bar with gaps (fewer than 128 combinations), are
// replayed where they change. Only the digits show the flags, so only they
// need each replayed combination decoded.
void ReplayProgress(Program& program, const Bulk& bulk, std::int32_t first, std::int32_t last) {
  ProgramState& s = program.state;
  s.Combination = last;
  if (SkipsProgress(s)) {
    if (s.ProgressMode == 1) return SkipPercentProgress(program, last);
    return SkipBarProgress(program, first, last);
  }
  auto show = [&](std::int32_t combination) {
    s.Combination = combination;
    if (s.ProgressMode == 3) DecodeCombination(program);
    ShowProgress(program);
  };
  const auto& changes = bulk.progress_changes;
  for (auto at = std::lower_bound(changes.begin(), changes.end(), first); at != changes.end() && *at < last; ++at) {
    show(*at);
  }
  // The call for `last` finds the fields as the call for last - 1 would have
  // left them, since nothing changed after the last call replayed.
  show(last);
}

// The best, the flags and the sums as trying combinations 1..last in order
// leaves them. The best second wins, and among the combinations that round
// to it the lowest; the combinations from 2^n on repeat 2^n - 1 and cannot
// win, except for n = 0, where combination 1 is the empty set.
void CatchUp(Program& program, Bulk& bulk, std::int32_t last) {
  ProgramState& s = program.state;
  if (bulk.best_behind) {
    const std::int64_t cap = HighestAcceptedTotal(s.TapeSeconds);
    const std::int32_t all_rows_from = std::int32_t{1} << s.SelectedCount;
    std::optional<SubsetChoice> best = bulk.totals.Best(std::min(last, all_rows_from - 1), cap);
    if (!best && last >= all_rows_from && s.SelectedCount == 0 && cap >= 0) best = SubsetChoice{0, all_rows_from};
    s.BestShortfall = bulk.start_shortfall;
    s.BestCombination = bulk.start_combination;
    const float shortfall = best ? Shortfall(s.TapeSeconds, RoundedSeconds(best->total)) : 0;
    if (best && shortfall < s.BestShortfall) {
      s.BestShortfall = shortfall;
      s.BestCombination = best->combination;
    }
    bulk.best_behind = false;
  }
  if (bulk.fields_behind) {
    const std::int32_t current = s.Combination;
    s.Combination = last;
    DecodeCombination(program);
    SumSideOne(program);
    s.Combination = current;
    bulk.fields_behind = false;
  }
}

void PassOverChunk(Program& program, Bulk& bulk) {
  ProgramState& s = program.state;
  const std::int32_t first = s.Combination;
  const std::int32_t last = ChunkEnd(s, bulk, first);
  ReplayProgress(program, bulk, first, last);
  bulk.best_behind = bulk.fields_behind = true;
  s.Combination = last + 1;
}

}  // namespace

void SearchSideOne(Program& program) {
  ProgramState& s = program.state;
  std::optional<Bulk> bulk;  // not needed when keys typed ahead cover every combination
  const float start_shortfall = s.BestShortfall;
  const std::int32_t start_combination = s.BestCombination;
  s.Combination = 1;
  while (s.Combination <= s.CombinationCount) {
    const std::string key = program.console.PollKey();
    if (key == key::kEsc) {
      if (bulk) CatchUp(program, *bulk, s.Combination - 1);
      CancelSearch(program.console);
    }
    if (!key.empty()) {
      TryCombination(program);
      if (bulk) bulk->fields_behind = false;
      ++s.Combination;
      continue;
    }
    if (!bulk) bulk.emplace(s, start_shortfall, start_combination);
    PassOverChunk(program, *bulk);
  }
  if (bulk) CatchUp(program, *bulk, s.CombinationCount);
  program.console.ClearScreen();
  s.Combination = s.BestCombination;
  DecodeCombination(program);
}

void DecodeCombination(Program& program) {
  ProgramState& s = program.state;
  std::int32_t remainder = s.Combination;
  for (int row = s.SelectedCount; row >= 1; --row) {
    const std::int32_t power = std::int32_t{1} << (row - 1);
    const bool on_side_one = remainder >= power;
    s.SideOneFlags[static_cast<std::size_t>(row)] = on_side_one ? 1 : 0;
    if (on_side_one) remainder -= power;
  }
}

}  // namespace dubsort
