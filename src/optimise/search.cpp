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
// one decode and one sum each would take minutes, and 2^99 would never end.
// So combinations are tried one at a time only while keys are waiting,
// because each poll takes one key and ESC must cancel at exactly its
// combination. Once a poll finds no key, the combinations up to the next
// chunk boundary are passed over together: the progress indicator is brought
// to where a call for each of them would leave it, and the keyboard is
// polled again. What the combinations passed over leave behind (the best so
// far, the last one's flags and sums) is worked out only where it can be
// seen: at the end, and at ESC. The best is then found over all the
// combinations before that point at once (SubsetTotals), which gives the
// same winner as trying them in order.
//
// Beyond kMostNumberedRows rows the combination numbers are WideNumbers
// (TriedCombination); the winner is the same combination the enumeration
// would pick, and only its number is kept elsewhere.

namespace dubsort {
namespace {

// A search is cut into at most 2^2 = 4 chunks, none smaller than 2^20
// combinations (so up to 20 rows it is one chunk). Passing over a chunk takes
// a microsecond or so, and the whole search well under a millisecond, so a
// key pressed in a terminal is seen at once all the same.
constexpr int kChunkCountBits = 2;
constexpr int kOneChunkUpTo = 20;
constexpr WideNumber kFewestForSkippingBar{128};
constexpr WideNumber kOne{1};

float Shortfall(float tape_seconds, std::int64_t side_one_seconds) {
  return static_cast<float>(static_cast<double>(tape_seconds) - static_cast<double>(side_one_seconds));
}


void ShowProgress(Program& program) {
  const float mode = program.state.ProgressMode;
  if (mode == 3) ShowTrackProgress(program);
  if (mode == 2) ShowBarProgress(program);
  if (mode == 1) ShowPercentProgress(program);
}

// RunningTotal := the sum of the rows flagged for side one, then
// SideOneSeconds with the tape's leader and gaps, as the search leaves them
// for each combination it tries.
void SumSideOne(Program& program) {
  ProgramState& s = program.state;
  s.RunningTotal = {};
  std::int64_t tracks = 0;
  for (s.RowIndex = 1; s.RowIndex <= s.SelectedCount; ++s.RowIndex) {
    const auto row = static_cast<std::size_t>(s.RowIndex);
    if (s.SideOneFlags[row] != 1) continue;
    const WorkRow& track = s.WorkTable[row];
    AddToTotal(s.RunningTotal, track[kRowMinutes], track[kRowSeconds], track[kRowHundredths]);
    ++tracks;
  }
  ComputeSideOneSeconds(program, program.tape.Extra(tracks));
}

// Whether the indicator gets from one chunk end to the next in one step.
bool SkipsProgress(const Program& program) {
  const float mode = program.state.ProgressMode;
  return mode == 1 || (mode == 2 && CombinationsToTry(program) >= kFewestForSkippingBar);
}

// The combinations at which the indicator draws something, apart from the
// chunk ends that are replayed anyway. For percent and bar: the first, and
// the first of each new percentage and bar length; between them a call draws
// nothing and leaves its fields as the call before it would have.
std::vector<WideNumber> ProgressChanges(const Program& program) {
  const ProgramState& s = program.state;
  if (s.ProgressMode == 3) {
    // Beyond that many tracks only the first call draws; otherwise the screen
    // keeps nothing but the digits of the last call.
    if (s.TrackCount > kMostTracksForDigits) return {kOne};
    return {};
  }
  if (s.ProgressMode != 1 && s.ProgressMode != 2) return {};
  std::vector<WideNumber> changes{kOne};
  for (int percent = 1; percent <= kPercentScale; ++percent) {
    changes.push_back(FirstCombinationReaching(program, percent, kPercentScale));
  }
  for (int cells = 1; cells <= kBarWidth; ++cells) changes.push_back(FirstCombinationReaching(program, cells, kBarWidth));
  std::sort(changes.begin(), changes.end());
  changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
  return changes;
}

// The rows as the bulk sums them: each with one gap, so that a side of k
// rows takes their sum and the leader less one gap.
std::vector<std::int64_t> RowsWithGap(const Program& program) {
  const ProgramState& s = program.state;
  std::vector<std::int64_t> rows;
  rows.reserve(static_cast<std::size_t>(std::max<int>(s.SelectedCount, 0)));
  for (int row = 1; row <= s.SelectedCount; ++row) {
    rows.push_back(RowHundredths(s.WorkTable[static_cast<std::size_t>(row)]) + program.tape.gap);
  }
  return rows;
}

// What passing over combinations in bulk needs, built when a poll first
// finds no key.
struct Bulk {
  explicit Bulk(const Program& program)
      : totals(RowsWithGap(program), program.tape.Offset()),
        progress_changes(SkipsProgress(program) ? std::vector<WideNumber>{} : ProgressChanges(program)),
        chunk_bits(std::max(program.state.SelectedCount - kChunkCountBits,
                            std::min<int>(program.state.SelectedCount, kOneChunkUpTo))) {}

  SubsetTotals totals;
  std::vector<WideNumber> progress_changes;
  int chunk_bits;
  // Since the last combination passed over: the best so far does not count
  // it, and the flags and sums are not its own.
  bool best_behind = false;
  bool fields_behind = false;
};

class Search {
 public:
  explicit Search(Program& program)
      : program_(program), s_(program.state), count_(CombinationsToTry(program)),
        all_rows_from_(WideNumber::Power(std::max<int>(s_.SelectedCount, 0))),
        start_shortfall_(s_.BestShortfall), start_best_(s_.BestCombination) {}

  void Run() {
    SetTriedCombination(program_, kOne);
    while (Tried() <= count_) {
      const std::string key = program_.console.PollKey();
      if (key == key::kEsc) {
        if (bulk_) CatchUp(Tried() - kOne);
        CancelSearch(program_.console);
      }
      if (!key.empty()) {
        TryCombination();
        if (bulk_) bulk_->fields_behind = false;
        SetTriedCombination(program_, Tried() + kOne);
        continue;
      }
      if (!bulk_) bulk_.emplace(program_);
      PassOverChunk();
    }
    if (bulk_) CatchUp(count_);
    program_.console.ClearScreen();
    if (Numbered(s_)) {
      s_.Combination = s_.BestCombination;
    } else {
      program_.wide_combination = best_;
    }
    DecodeCombination(program_);
  }

 private:
  WideNumber Tried() const { return TriedCombination(program_); }

  void SetBest(float shortfall, WideNumber combination) {
    s_.BestShortfall = shortfall;
    best_ = combination;
    if (Numbered(s_)) s_.BestCombination = static_cast<std::int32_t>(combination.Low());
  }

  // One combination tried by itself: decoded, shown, summed and compared.
  void TryCombination() {
    DecodeCombination(program_);
    ShowProgress(program_);
    SumSideOne(program_);
    if (!(static_cast<double>(s_.SideOneSeconds) < static_cast<double>(s_.TapeSeconds))) return;
    const float shortfall = Shortfall(s_.TapeSeconds, s_.SideOneSeconds);
    if (shortfall < s_.BestShortfall) SetBest(shortfall, Tried());
  }

  // The last combination of the chunk that `first` starts; the combinations
  // 2^n and above (all rows) join the chunk before them.
  WideNumber ChunkEnd(WideNumber first) const {
    const WideNumber end = first | (WideNumber::Power(bulk_->chunk_bits) - kOne);
    if (end >= all_rows_from_ - kOne) return count_;
    return std::min(end, count_);
  }

  // Leaves the screen and the indicator's fields as calls for every combination
  // first..last would. The percentage and the bar get there in one step; the
  // digits of mode 3, and a bar with gaps (fewer than 128 combinations), are
  // replayed where they change. Only the digits show the flags, so only they
  // need each replayed combination decoded.
  void ReplayProgress(WideNumber first, WideNumber last) {
    SetTriedCombination(program_, last);
    if (SkipsProgress(program_)) {
      if (s_.ProgressMode == 1) return SkipPercentProgress(program_, last);
      return SkipBarProgress(program_, first, last);
    }
    auto show = [&](WideNumber combination) {
      SetTriedCombination(program_, combination);
      if (s_.ProgressMode == 3) DecodeCombination(program_);
      ShowProgress(program_);
    };
    const auto& changes = bulk_->progress_changes;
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
  // win, except for n = 0, where combination 1 is the empty set (no leader).
  void CatchUp(WideNumber last) {
    if (bulk_->best_behind) {
      const std::int64_t cap = HighestAcceptedTotal(s_.TapeSeconds);
      std::optional<SubsetChoice> best = bulk_->totals.Best(std::min(last, all_rows_from_ - kOne), cap);
      if (!best && last >= all_rows_from_ && s_.SelectedCount == 0 && cap >= 0) best = SubsetChoice{0, all_rows_from_};
      s_.BestShortfall = start_shortfall_;
      s_.BestCombination = start_best_;
      best_ = WideNumber{};
      const float shortfall = best ? Shortfall(s_.TapeSeconds, RoundedSeconds(best->total)) : 0;
      if (best && shortfall < s_.BestShortfall) SetBest(shortfall, best->combination);
      bulk_->best_behind = false;
    }
    if (bulk_->fields_behind) {
      const WideNumber current = Tried();
      SetTriedCombination(program_, last);
      DecodeCombination(program_);
      SumSideOne(program_);
      SetTriedCombination(program_, current);
      bulk_->fields_behind = false;
    }
  }

  void PassOverChunk() {
    const WideNumber first = Tried();
    const WideNumber last = ChunkEnd(first);
    ReplayProgress(first, last);
    bulk_->best_behind = bulk_->fields_behind = true;
    SetTriedCombination(program_, last + kOne);
  }

  Program& program_;
  ProgramState& s_;
  const WideNumber count_;
  const WideNumber all_rows_from_;
  const float start_shortfall_;   // the best as the search found it
  const std::int32_t start_best_;
  WideNumber best_;               // BestCombination, also beyond kMostNumberedRows rows
  std::optional<Bulk> bulk_;      // not needed when keys typed ahead cover every combination
};

}  // namespace

void SearchSideOne(Program& program) { Search(program).Run(); }

void CancelSearch(Console& con) {
  con.PrintText("");
  con.PrintText("Cancelled: Program was aborted by the user.");
  EndProgram(0);
}

void DecodeCombination(Program& program) {
  ProgramState& s = program.state;
  if (!Numbered(s)) {
    // Combination 2^n, the last one tried, holds every row, as the
    // subtracting decode below gives for it.
    const WideNumber& combination = program.wide_combination;
    const bool all_rows = !combination.Below(s.SelectedCount);
    for (int row = 1; row <= s.SelectedCount; ++row) {
      s.SideOneFlags[static_cast<std::size_t>(row)] = all_rows || combination.Has(row - 1) ? 1 : 0;
    }
    return;
  }
  std::int32_t remainder = s.Combination;
  for (int row = s.SelectedCount; row >= 1; --row) {
    const std::int32_t power = std::int32_t{1} << (row - 1);
    const bool on_side_one = remainder >= power;
    s.SideOneFlags[static_cast<std::size_t>(row)] = on_side_one ? 1 : 0;
    if (on_side_one) remainder -= power;
  }
}

}  // namespace dubsort
