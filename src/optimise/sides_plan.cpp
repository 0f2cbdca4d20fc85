#include "optimise/sides_plan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "optimise/reachable_totals.h"
#include "optimise/subset_totals.h"
#include "optimise/two_sides.h"

namespace dubsort {
namespace {

// The request as the planners take it: at most kMostRows rows, no length
// below 0, a pin (or none) for every row.
struct Tracks {
  explicit Tracks(const SidesRequest& request)
      : lengths(request.lengths.begin(),
                request.lengths.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(request.lengths.size(), kMostRows))),
        pins(lengths.size(), Side::kNone), tape(request.tape), longest_fit(HighestAcceptedTotal(request.side_seconds)) {
    for (std::int64_t& length : lengths) length = std::max<std::int64_t>(length, 0);
    for (std::size_t r = 0; r < pins.size() && r < request.pins.size(); ++r) pins[r] = request.pins[r];
    prefix.push_back(0);
    for (const std::int64_t length : lengths) prefix.push_back(prefix.back() + length);
  }

  int count() const { return static_cast<int>(lengths.size()); }

  // A side's rows: their time, and whether it fits (an empty side always does).
  struct Run {
    std::int64_t time = 0;
    bool empty = true;
  };
  bool Fits(const Run& run) const { return run.empty || run.time <= longest_fit; }
  // Rows first..last (1-based, inclusive; empty when last < first).
  Run Rows(int first, int last) const {
    if (last < first) return {};
    return {prefix[static_cast<std::size_t>(last)] - prefix[static_cast<std::size_t>(first - 1)] + tape.Extra(last - first + 1),
            false};
  }
  bool RowsFit(int first, int last) const { return Fits(Rows(first, last)); }
  // Row r (0-based) with the gap after it, as the planners' sums count it.
  std::int64_t WithGap(int r) const { return lengths[static_cast<std::size_t>(r)] + tape.gap; }
  Side Pin(int r) const { return pins[static_cast<std::size_t>(r)]; }
  // The rows pinned to `side`.
  Run Pinned(Side side) const {
    std::int64_t music = 0;
    int count = 0;
    for (std::size_t r = 0; r < pins.size(); ++r) {
      if (pins[r] != side) continue;
      music += lengths[r];
      ++count;
    }
    return {music + tape.Extra(count), count == 0};
  }

  std::vector<std::int64_t> lengths;
  std::vector<Side> pins;
  TapeModel tape;
  std::int64_t longest_fit;
  std::vector<std::int64_t> prefix;  // lengths of rows 1..k
};

// The longest side time that fits a side of `preset`.
std::int64_t LongestFit(const TapePreset& preset) { return HighestAcceptedTotal(static_cast<float>(preset.minutes * 30)); }

// ---- Order keep ---------------------------------------------------------------

// Where keep order's pins let side one end: rows 1..j with j at least the
// last side-one pin and below the first side-two pin; and the last row side
// two must reach.
struct Split {
  explicit Split(const Tracks& tracks) : last(tracks.count()) {
    for (int r = 1; r <= tracks.count(); ++r) {
      const Side pin = tracks.pins[static_cast<std::size_t>(r - 1)];
      if (pin == Side::kOne) least = r;
      if (pin == Side::kTwo) {
        most = std::min(most, r - 1);
        two_reaches = r;
      }
    }
  }
  int least = 0;
  int most = kMostRows;
  int two_reaches = 0;
  int last;

  int Most() const { return std::min(most, last); }
  // The longest side one that fits, or the shortest the pins allow.
  int LongestSideOne(const Tracks& tracks) const {
    for (int j = Most(); j > least; --j) {
      if (tracks.RowsFit(1, j)) return j;
    }
    return least;
  }
};

SidesPlan KeepOrder(const Tracks& tracks, Fill fill) {
  const Split split(tracks);
  const int n = tracks.count();
  int one_ends = split.LongestSideOne(tracks);
  int two_ends = n;
  if (fill == Fill::kBoth) {
    const int least = std::max(one_ends, split.two_reaches);
    two_ends = least;
    for (int k = n; k > least; --k) {
      if (tracks.RowsFit(one_ends + 1, k)) {
        two_ends = k;
        break;
      }
    }
  }
  if (fill == Fill::kBalance) {
    // The most equal split, among those where both sides fit if any does.
    // Both sides fitting first, then the smallest difference of their
    // seconds, then side one the longer; the first split of the best.
    auto seconds = [&](int first, int last) {
      const Tracks::Run run = tracks.Rows(first, last);
      return run.empty ? 0 : RoundedSeconds(run.time);
    };
    std::optional<std::array<std::int64_t, 3>> best_worth;
    one_ends = split.least;
    for (int j = split.least; j <= split.Most(); ++j) {
      const std::int64_t one = seconds(1, j);
      const std::int64_t two = seconds(j + 1, n);
      const std::array<std::int64_t, 3> worth{tracks.RowsFit(1, j) && tracks.RowsFit(j + 1, n) ? 1 : 0,
                                              -std::llabs(one - two), one >= two ? 1 : 0};
      if (!best_worth || worth > *best_worth) {
        one_ends = j;
        best_worth = worth;
      }
    }
  }
  SidesPlan plan;
  for (int r = 1; r <= n; ++r) plan.sides.push_back(r <= one_ends ? Side::kOne : r <= two_ends ? Side::kTwo : Side::kNone);
  return plan;
}

// ---- Fill one --------------------------------------------------------------------

SidesPlan FillOne(const Tracks& tracks, float side_seconds) {
  // The free rows with one gap each; side one's pins, the leader less one
  // gap, in every total.
  std::vector<std::int64_t> free_lengths;
  std::vector<int> free_rows;
  std::int64_t offset = tracks.tape.Offset();
  bool pinned_one = false;
  for (int r = 0; r < tracks.count(); ++r) {
    const std::int64_t length = tracks.WithGap(r);
    const Side pin = tracks.Pin(r);
    if (pin == Side::kOne) {
      offset += length;
      pinned_one = true;
    }
    if (pin == Side::kNone) {
      free_lengths.push_back(length);
      free_rows.push_back(r);
    }
  }
  const auto free_count = static_cast<int>(free_rows.size());
  SubsetTotals totals(free_lengths, offset);
  // Every combination of the free rows; with side-one pins the empty one too.
  const auto best = totals.Best(WideNumber::Power(free_count) - WideNumber(1), tracks.longest_fit, pinned_one);
  const bool accepted =
      best && static_cast<float>(static_cast<double>(side_seconds) - static_cast<double>(RoundedSeconds(best->total))) <
                  kStartBestShortfall;
  SidesPlan plan;
  for (int r = 0; r < tracks.count(); ++r) plan.sides.push_back(tracks.Pin(r) == Side::kOne ? Side::kOne : Side::kTwo);
  for (int i = 0; i < free_count && accepted; ++i) {
    if (best->combination.Has(i)) plan.sides[static_cast<std::size_t>(free_rows[static_cast<std::size_t>(i)])] = Side::kOne;
  }
  return plan;
}

// ---- Both sides full ---------------------------------------------------------------

// Whether some split of every row over the two sides, pins kept, fits both.
bool AllFit(const Tracks& tracks, const std::vector<std::uint64_t>& reached, const Band& reached_band) {
  if (tracks.count() == 0) return true;
  const std::int64_t room = tracks.longest_fit - tracks.tape.Offset();
  std::int64_t free = 0;
  std::int64_t pinned[3] = {0, 0, 0};
  for (int r = 0; r < tracks.count(); ++r) {
    const std::int64_t length = tracks.WithGap(r);
    const Side pin = tracks.Pin(r);
    if (pin == Side::kNone) {
      free += length;
    } else {
      pinned[static_cast<int>(pin)] += length;
    }
  }
  // Side one takes its pins and free rows of length t, side two the rest;
  // an empty side fits whatever the room (the bounds below hold it too).
  const std::int64_t low = std::max<std::int64_t>(0, pinned[2] + free - room);
  const std::int64_t high = room - pinned[1];
  return low <= high && AnyOfBits(reached.data(), reached_band, low, high);
}

}  // namespace

SidesPlan PlanSides(const SidesRequest& request, const PlanLimits& limits) {
  const Tracks tracks(request);
  if (request.order == Order::kKeep) return KeepOrder(tracks, request.fill);
  if (request.fill == Fill::kOne) return FillOne(tracks, request.side_seconds);
  return PlanTwoSides(tracks.lengths, tracks.pins, tracks.longest_fit, tracks.tape, request.fill == Fill::kBalance,
                      limits);
}

std::optional<PinTrouble> CheckPins(const SidesRequest& request) {
  const Tracks tracks(request);
  auto too_long = [&](Side side, const Tracks::Run& run) -> std::optional<PinTrouble> {
    if (tracks.Fits(run)) return std::nullopt;
    PinTrouble trouble;
    trouble.side = side;
    trouble.time = run.time;
    trouble.longest = tracks.longest_fit;
    return trouble;
  };
  if (request.order == Order::kAny) {
    if (auto trouble = too_long(Side::kOne, tracks.Pinned(Side::kOne))) return trouble;
    return too_long(Side::kTwo, tracks.Pinned(Side::kTwo));
  }
  const Split split(tracks);
  if (split.least > split.most) {
    PinTrouble trouble;
    trouble.kind = PinTrouble::Kind::kOutOfOrder;
    trouble.side_two_row = split.most + 1;
    trouble.side_one_row = split.least;
    return trouble;
  }
  if (auto trouble = too_long(Side::kOne, tracks.Rows(1, split.least))) return trouble;
  return too_long(Side::kTwo, tracks.Rows(split.LongestSideOne(tracks) + 1, split.two_reaches));
}

std::optional<TapePreset> ShortestTape(const SidesRequest& request) {
  Tracks tracks(request);
  if (request.order == Order::kKeep) {
    for (const TapePreset& preset : kTapePresets) {
      tracks.longest_fit = LongestFit(preset);
      const Split split(tracks);
      for (int j = split.least; j <= split.Most(); ++j) {
        if (tracks.RowsFit(1, j) && tracks.RowsFit(j + 1, tracks.count())) return preset;
      }
    }
    return std::nullopt;
  }
  // The free rows' reachable lengths, once, up to the longest side's room.
  std::vector<std::int64_t> free_lengths;
  for (int r = 0; r < tracks.count(); ++r) {
    if (tracks.Pin(r) == Side::kNone) free_lengths.push_back(tracks.WithGap(r));
  }
  const std::int64_t room = LongestFit(kTapePresets[std::size(kTapePresets) - 1]) - tracks.tape.Offset();
  const Band band{0, std::max<std::int64_t>(room, 0)};
  const std::vector<std::uint64_t> reached = ReachedTotals(free_lengths, band.high);
  for (const TapePreset& preset : kTapePresets) {
    tracks.longest_fit = LongestFit(preset);
    if (AllFit(tracks, reached, band)) return preset;
  }
  return std::nullopt;
}

}  // namespace dubsort
