/*
 * Picks the tracks for side one that leave the least tape unused, in three ways. A combination
 * number stands for a set of rows: its lowest bit is row 1, the next row 2, and so on. One search
 * walks the numbers on the program's own state, screen and keys; the second sums plain hundredths
 * in the same order and only reads the state; the third fills a table indexed by total time. Each
 * takes a rounded total only when strictly below the side, and the lowest number wins a tie.
 */
#include "support/literal_search.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "optimise/progress.h"
#include "program/wide_number.h"
#include "program/time_arithmetic.h"

namespace dubsort::testing {
namespace {

// Takes powers of two off the number from the highest row down: with three rows, 5 gives 4 to row
// 3, nothing to row 2 and 1 to row 1. A number of 2^n or more sets every flag, so 8 with three
// rows selects all three.
void DecodeLiterally(Program& program) {
  ProgramState& s = program.state;
  WideNumber remainder = TriedCombination(program);
  for (int row = s.SelectedCount; row >= 1; --row) {
    const WideNumber power = WideNumber::Power(row - 1);
    if (remainder >= power) {
      s.SideOneFlags[static_cast<std::size_t>(row)] = 1;
      remainder -= power;
    } else {
      s.SideOneFlags[static_cast<std::size_t>(row)] = 0;
    }
  }
}

void ShowProgressLiterally(Program& program) {
  const float mode = program.state.ProgressMode;
  if (mode == 3) ShowTrackProgress(program);
  if (mode == 2) ShowBarProgress(program);
  if (mode == 1) ShowPercentProgress(program);
}

std::int32_t RoundedSeconds(const TimeTriple& total, double tape_hundredths) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(total.minutes) * 60 + total.seconds +
                                                  (static_cast<double>(total.hundredths) + tape_hundredths) / 100));
}

std::int64_t RoundedSeconds(std::int64_t hundredths) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(hundredths) / 100));
}

}  // namespace

// BestShortfall has to hold its starting value before the call, since a combination counts only by
// beating it. If none does, the starting BestCombination is what gets decoded at the end.
void LiteralSearchSideOne(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  const WideNumber count = CombinationsToTry(program);
  WideNumber best{static_cast<std::uint64_t>(s.BestCombination)};
  SetTriedCombination(program, WideNumber(1));
  while (TriedCombination(program) <= count) {
    if (con.PollKey() == key::kEsc) {
      con.PrintText("");
      con.PrintText("Cancelled: Program was aborted by the user.");
      EndProgram(0);
    }
    DecodeLiterally(program);
    ShowProgressLiterally(program);
    s.RunningTotal = {};
    int tracks = 0;
    for (s.RowIndex = 1; s.RowIndex <= s.SelectedCount; s.RowIndex = s.RowIndex + 1) {
      const auto row = static_cast<std::size_t>(s.RowIndex);
      if (s.SideOneFlags[row] == 1) {
        const WorkRow& track = s.WorkTable[row];
        AddToTotal(s.RunningTotal, track[kRowMinutes], track[kRowSeconds], track[kRowHundredths]);
        ++tracks;
      }
    }
    // Gaps lie between tracks only: three tracks with a leader of 500 and a gap of 300 take 500 +
    // 2 * 300 = 1100 hundredths. An empty set uses no tape, not even the leader.
    const double tape = tracks == 0 ? 0 : program.tape.leader + static_cast<double>(program.tape.gap) * (tracks - 1);
    s.SideOneSeconds = RoundedSeconds(s.RunningTotal, tape);
    if (static_cast<double>(s.SideOneSeconds) < static_cast<double>(s.TapeSeconds)) {
      const auto shortfall = static_cast<float>(static_cast<double>(s.TapeSeconds) - s.SideOneSeconds);
      if (shortfall < s.BestShortfall) {
        s.BestShortfall = shortfall;
        best = TriedCombination(program);
        // The 32-bit field is written only up to this many rows; beyond that the winner lives in
        // `best` alone.
        if (s.SelectedCount <= kMostNumberedRows) s.BestCombination = static_cast<std::int32_t>(best.Low());
      }
    }
    SetTriedCombination(program, TriedCombination(program) + WideNumber(1));
  }
  con.ClearScreen();
  // The flags still show the last combination tried, so the winner is decoded once more.
  SetTriedCombination(program, best);
  DecodeLiterally(program);
}

// One addition per combination replaces summing the rows anew. SelectedCount has to stay below 31
// for the 32-bit shift and counter.
SearchOutcome EnumerateInOrder(const ProgramState& s, const TapeModel& tape) {
  const int n = s.SelectedCount;
  const double side = s.TapeSeconds;
  // step[t]: what the total gains from combination c - 1 to c when c has t
  // trailing zero bits: row t + 1 joins and rows 1..t leave.
  std::vector<std::int64_t> step(static_cast<std::size_t>(n) + 1);
  std::int64_t all_rows = 0;
  for (int row = 1; row <= n; ++row) {
    const WorkRow& track = s.WorkTable[static_cast<std::size_t>(row)];
    // Each row with one gap; the leader less one gap is added to every total.
    const auto hundredths = static_cast<std::int64_t>(track[kRowMinutes]) * 6000 +
                            static_cast<std::int64_t>(track[kRowSeconds]) * 100 +
                            static_cast<std::int64_t>(track[kRowHundredths]) + tape.gap;
    // `all_rows` still holds only the rows before this one. Rows of 300, 200 and 400 without gaps
    // give steps 300, -100 and -100, hence totals 300, 200, 500, 400 for combinations 1 to 4.
    step[static_cast<std::size_t>(row - 1)] = hundredths - all_rows;
    all_rows += hundredths;
  }

  SearchOutcome best{0, s.BestShortfall};
  auto try_total = [&](std::int64_t total, std::int32_t combination) {
    const std::int64_t seconds = RoundedSeconds(total);
    if (!(static_cast<double>(seconds) < side)) return false;
    const auto shortfall = static_cast<float>(side - static_cast<double>(seconds));
    if (!(shortfall < best.best_shortfall)) return false;
    best = {combination, shortfall};
    return true;
  };

  // Only totals whose rounded seconds are below the side are accepted, and
  // only totals rounding above the best so far can beat it; both limits are
  // found with the rounding itself, one hundredth at a time.
  double below = std::ceil(side) - 1;
  // The clamp keeps the cast and the multiplication by 100 within 64 bits.
  below = std::fmax(std::fmin(below, 1e15), -1e15);
  // For a side of 600 seconds, `below` is 599 and the limit falls from 59960 to 59949, because
  // 59950 already rounds to 600.
  std::int64_t highest_accepted = static_cast<std::int64_t>(below) * 100 + 60;
  while (RoundedSeconds(highest_accepted) > static_cast<std::int64_t>(below)) --highest_accepted;
  std::int64_t lowest_better = std::numeric_limits<std::int64_t>::min();

  std::int64_t total = tape.leader - tape.gap;
  const std::int32_t all_rows_from = std::int32_t{1} << n;
  for (std::int32_t c = 1; c < all_rows_from; ++c) {
    total += step[static_cast<std::size_t>(std::countr_zero(static_cast<std::uint32_t>(c)))];
    if (total > highest_accepted || total < lowest_better) continue;
    if (try_total(total, c)) {
      const std::int64_t seconds = RoundedSeconds(total);
      // After 598 seconds this climbs from 59840 to 59851, since 59850 still rounds to the even
      // 598.
      lowest_better = seconds * 100 + 40;
      while (RoundedSeconds(lowest_better) <= seconds) ++lowest_better;
    }
  }
  // Numbers from 2^n on decode to all rows. With any row selected they only tie with 2^n - 1 and
  // lose; with none, combination 1 is first tried here.
  for (std::int32_t c = all_rows_from; c <= s.CombinationCount; ++c) try_total(n == 0 ? 0 : all_rows + tape.leader - tape.gap, c);
  return best;
}

// Work grows with rows times the highest total instead of doubling with each row. A result of
// combination 0 with kStart means that nothing fits.
WideOutcome EnumerateByTotals(const std::vector<std::int64_t>& rows, float tape_seconds, const TapeModel& tape) {
  const double side = tape_seconds;
  constexpr float kStart = 999999;
  auto outcome = [&](double seconds, WideNumber combination) {
    const auto shortfall = static_cast<float>(side - seconds);
    return seconds < side && shortfall < kStart ? WideOutcome{combination, shortfall} : WideOutcome{0, kStart};
  };
  if (rows.empty()) return outcome(0, 1);  // combination 1 is the empty set, and no tape runs

  // The time of a combination is its rows, each with one gap, and the leader
  // less one gap; the highest time accepted is found with the rounding itself.
  auto seconds_of = [&](std::int64_t time) { return std::nearbyint(static_cast<double>(time) / 100); };
  double below = std::ceil(side) - 1;
  below = std::fmax(std::fmin(below, 1e15), -1e15);
  std::int64_t highest_time = static_cast<std::int64_t>(below) * 100 + 60;
  while (seconds_of(highest_time) > below) --highest_time;
  const std::int64_t offset = tape.leader - tape.gap;
  std::int64_t all = 0;
  for (const std::int64_t row : rows) all += row + tape.gap;
  const std::int64_t highest = std::min(highest_time - offset, all);
  if (highest < 0) return WideOutcome{0, kStart};

  std::vector<bool> reached(static_cast<std::size_t>(highest) + 1);
  std::vector<WideNumber> lowest(reached.size());
  reached[0] = true;
  std::optional<int> first_empty_row;  // the lowest combination of one row of length 0
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::int64_t length = rows[r] + tape.gap;
    if (length == 0 && !first_empty_row) first_empty_row = static_cast<int>(r);
    // Going downwards uses each row at most once: upwards, a row of 200 would reach 200 and then
    // 400 by itself.
    for (std::int64_t total = highest; total >= length && length > 0; --total) {
      const auto at = static_cast<std::size_t>(total);
      const auto from = static_cast<std::size_t>(total - length);
      if (reached[at] || !reached[from]) continue;
      reached[at] = true;
      // The first way to reach a total is its lowest number, as any later row adds a higher bit
      // than all earlier rows together.
      lowest[at] = lowest[from] | WideNumber::Power(static_cast<int>(r));
    }
  }
  if (first_empty_row) {
    // Set only after the loop, which needs `lowest[0]` to be the empty set when it builds on total
    // 0.
    lowest[0] = WideNumber::Power(*first_empty_row);
  } else {
    reached[0] = false;  // only the empty combination has the total 0, and it is never tried
  }

  std::optional<WideOutcome> best;
  for (std::int64_t total = 0; total <= highest; ++total) {
    if (!reached[static_cast<std::size_t>(total)]) continue;
    const WideOutcome candidate = outcome(seconds_of(total + offset), lowest[static_cast<std::size_t>(total)]);
    if (candidate.best_shortfall == kStart) continue;
    // Different totals can round to the same second, so the lower number has to be chosen here
    // again.
    if (!best || candidate.best_shortfall < best->best_shortfall ||
        (candidate.best_shortfall == best->best_shortfall && candidate.best_combination < best->best_combination)) {
      best = candidate;
    }
  }
  return best.value_or(WideOutcome{0, kStart});
}

}  // namespace dubsort::testing
