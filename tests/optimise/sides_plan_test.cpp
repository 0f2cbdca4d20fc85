// The side planner against an exhaustive reference: every way of putting
// each row on side one, side two or neither (3^n of them) is checked
// against the rules as the options state them, written out plainly here;
// the best by those rules is the answer, ties included.

#include "optimise/sides_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace dubsort {
namespace {

// ---- The reference ------------------------------------------------------------------

struct Reference {
  const SidesRequest& request;

  int Count() const { return static_cast<int>(request.lengths.size()); }
  Side Pin(int r) const { return r < static_cast<int>(request.pins.size()) ? request.pins[static_cast<std::size_t>(r)] : Side::kNone; }

  // A side's time: the leader, its tracks and a gap between each two.
  std::int64_t Time(const std::vector<Side>& sides, Side side) const {
    std::int64_t time = 0;
    int tracks = 0;
    for (int r = 0; r < Count(); ++r) {
      if (sides[static_cast<std::size_t>(r)] != side) continue;
      time += request.lengths[static_cast<std::size_t>(r)];
      ++tracks;
    }
    return tracks == 0 ? 0 : time + request.tape.leader + std::int64_t{request.tape.gap} * (tracks - 1);
  }
  bool Empty(const std::vector<Side>& sides, Side side) const {
    return std::find(sides.begin(), sides.end(), side) == sides.end();
  }
  double Seconds(const std::vector<Side>& sides, Side side) const {
    return Empty(sides, side) ? 0 : std::nearbyint(static_cast<double>(Time(sides, side)) / 100);
  }
  bool Fits(const std::vector<Side>& sides, Side side) const {
    return Empty(sides, side) || Seconds(sides, side) < request.side_seconds;
  }
  std::int64_t Music(const std::vector<Side>& sides) const {
    std::int64_t music = 0;
    for (int r = 0; r < Count(); ++r) {
      if (sides[static_cast<std::size_t>(r)] != Side::kNone) music += request.lengths[static_cast<std::size_t>(r)];
    }
    return music;
  }
  std::uint32_t Number(const std::vector<Side>& sides, Side side) const {
    std::uint32_t number = 0;
    for (int r = 0; r < Count(); ++r) {
      if (sides[static_cast<std::size_t>(r)] == side) number |= std::uint32_t{1} << r;
    }
    return number;
  }
  bool PinsHold(const std::vector<Side>& sides) const {
    for (int r = 0; r < Count(); ++r) {
      if (Pin(r) != Side::kNone && sides[static_cast<std::size_t>(r)] != Pin(r)) return false;
    }
    return true;
  }
  // Side one rows 1..j, side two rows j+1..k, the rest left out.
  bool KeepsOrder(const std::vector<Side>& sides, bool rest_on_two) const {
    int r = 0;
    while (r < Count() && sides[static_cast<std::size_t>(r)] == Side::kOne) ++r;
    while (r < Count() && sides[static_cast<std::size_t>(r)] == Side::kTwo) ++r;
    if (rest_on_two) return r == Count();
    while (r < Count() && sides[static_cast<std::size_t>(r)] == Side::kNone) ++r;
    return r == Count();
  }

  // Every assignment of the rows, side one's digit for row 1 changing fastest.
  template <typename Visit>
  void EveryAssignment(Visit visit) const {
    std::vector<Side> sides(static_cast<std::size_t>(Count()), Side::kNone);
    for (;;) {
      visit(sides);
      int r = 0;
      while (r < Count() && sides[static_cast<std::size_t>(r)] == Side::kTwo) sides[static_cast<std::size_t>(r++)] = Side::kNone;
      if (r == Count()) return;
      sides[static_cast<std::size_t>(r)] = sides[static_cast<std::size_t>(r)] == Side::kNone ? Side::kOne : Side::kTwo;
    }
  }

  // The rank of an assignment under the request's rules (greater wins), or
  // nothing where the rules do not allow it.
  using Rank = std::array<double, 6>;
  std::optional<Rank> RankOf(const std::vector<Side>& sides) const {
    // One pass: what each side holds, the numbers of its set, the pins.
    std::int64_t music[3] = {0, 0, 0};
    int tracks[3] = {0, 0, 0};
    std::uint32_t number[3] = {0, 0, 0};
    bool pins_only_on_one = true;  // side one holds exactly its pins
    for (int r = 0; r < Count(); ++r) {
      const auto side = static_cast<int>(sides[static_cast<std::size_t>(r)]);
      if (Pin(r) != Side::kNone && sides[static_cast<std::size_t>(r)] != Pin(r)) return std::nullopt;
      music[side] += request.lengths[static_cast<std::size_t>(r)];
      ++tracks[side];
      number[side] |= std::uint32_t{1} << r;
      pins_only_on_one = pins_only_on_one && ((side == 1) == (Pin(r) == Side::kOne));
    }
    auto seconds = [&](int side) {
      if (tracks[side] == 0) return 0.0;
      const std::int64_t time = music[side] + request.tape.leader + std::int64_t{request.tape.gap} * (tracks[side] - 1);
      return std::nearbyint(static_cast<double>(time) / 100);
    };
    auto fits = [&](int side) { return tracks[side] == 0 || seconds(side) < request.side_seconds; };
    const double one = seconds(1);
    const double two = seconds(2);
    const double first_one = -static_cast<double>(number[1]);
    const double first_two = -static_cast<double>(number[2]);
    const bool fit = fits(1) && fits(2);
    const auto recorded = static_cast<double>(music[1] + music[2]);
    if (request.order == Order::kKeep) {
      if (!KeepsOrder(sides, request.fill != Fill::kBoth)) return std::nullopt;
      const auto j = static_cast<double>(tracks[1]);
      switch (request.fill) {
        case Fill::kOne:
          if (!fits(1)) return std::nullopt;
          return Rank{j, 0, 0, 0, 0, 0};
        case Fill::kBoth:
          if (!fit) return std::nullopt;
          return Rank{j, static_cast<double>(tracks[2]), 0, 0, 0, 0};
        case Fill::kBalance:
          return Rank{fit ? 1.0 : 0.0, -std::fabs(one - two), one >= two ? 1.0 : 0.0, -j, 0, 0};
      }
    }
    switch (request.fill) {
      case Fill::kOne: {
        // Every row recorded; side one as the search picks it: a set tried
        // (not empty, unless there are no rows), accepted below the side
        // with a shortfall below the start value; the smallest shortfall,
        // the lowest number. If none is accepted, side one holds its pins.
        if (tracks[0] > 0) return std::nullopt;
        const bool tried = tracks[1] > 0 || Count() == 0;
        const auto shortfall = static_cast<float>(request.side_seconds - one);
        if (tried && one < request.side_seconds && shortfall < 999999) return Rank{1, -shortfall, first_one, 0, 0, 0};
        if (pins_only_on_one) return Rank{0, 0, 0, 0, 0, 0};
        return std::nullopt;
      }
      case Fill::kBoth:
        if (!fit) return std::nullopt;
        return Rank{recorded, one, first_one, first_two, 0, 0};
      case Fill::kBalance:
        if (!fit) return std::nullopt;
        return Rank{recorded, -std::max(one, two), one >= two ? 1.0 : 0.0, first_one, first_two, 0};
    }
    return std::nullopt;
  }

  std::vector<Side> Best() const {
    std::optional<Rank> best_rank;
    std::vector<Side> best;
    EveryAssignment([&](const std::vector<Side>& sides) {
      const auto rank = RankOf(sides);
      if (rank && (!best_rank || *rank > *best_rank)) {
        best_rank = rank;
        best = sides;
      }
    });
    return best;
  }

  // Whether every row fits on the two sides of a side this long, pins and
  // order kept.
  bool AllFit(float side_seconds) const {
    SidesRequest all = request;
    all.side_seconds = side_seconds;
    const Reference other{all};
    bool found = false;
    other.EveryAssignment([&](const std::vector<Side>& sides) {
      found = found || (other.Empty(sides, Side::kNone) && other.PinsHold(sides) && other.Fits(sides, Side::kOne) &&
                        other.Fits(sides, Side::kTwo) && (request.order == Order::kAny || other.KeepsOrder(sides, true)));
    });
    return found;
  }
};

std::string Describe(const SidesRequest& request) {
  static constexpr const char* kFills[] = {"one", "both", "balance"};
  std::ostringstream text;
  text.precision(9);
  text << "fill " << kFills[static_cast<int>(request.fill)] << (request.order == Order::kKeep ? ", keep" : "")
       << ", side " << request.side_seconds << " s, leader " << request.tape.leader << ", gap " << request.tape.gap
       << ":";
  for (std::size_t r = 0; r < request.lengths.size(); ++r) {
    text << ' ' << request.lengths[r];
    if (r < request.pins.size() && request.pins[r] != Side::kNone) text << "/" << static_cast<int>(request.pins[r]);
  }
  return text.str();
}

// ---- Random tables --------------------------------------------------------------------

class RequestMaker {
 public:
  explicit RequestMaker(std::uint64_t seed) : random_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Lengths from a few values, so that many sets tie; sides around half the
  // total; now and then a leader and a gap, and pins.
  SidesRequest Make(int rows, Fill fill, Order order) {
    SidesRequest request;
    request.fill = fill;
    request.order = order;
    std::vector<std::int64_t> pool;
    for (int i = 0, values = Between(1, 4); i < values; ++i) pool.push_back(Between(0, 3) == 0 ? Between(0, 300) : Between(6000, 42000));
    std::int64_t total = 0;
    for (int r = 0; r < rows; ++r) {
      request.lengths.push_back(Between(0, 4) == 0 ? Between(0, 42000) : pool[static_cast<std::size_t>(Between(0, static_cast<int>(pool.size()) - 1))]);
      total += request.lengths.back();
    }
    if (Between(0, 1) == 0) request.tape = {Between(0, 1000), Between(0, 500)};
    static constexpr float kFractions[] = {0, 0.25f, 0.5f, 0.75f};
    request.side_seconds = static_cast<float>(total / 100 * Between(20, 70) / 100) + kFractions[Between(0, 3)];
    if (Between(0, 2) == 0) {
      request.pins.assign(static_cast<std::size_t>(rows), Side::kNone);
      for (Side& pin : request.pins) pin = Between(0, 5) == 0 ? Side::kOne : Between(0, 5) == 0 ? Side::kTwo : Side::kNone;
    }
    return request;
  }

 private:
  std::mt19937_64 random_;
};

void ExpectReferencePlan(const SidesRequest& request) {
  const SidesPlan plan = PlanSides(request);
  SCOPED_TRACE(Describe(request));
  EXPECT_EQ(plan.end, PlanEnd::kExact);
  const std::vector<Side> want = Reference{request}.Best();
  EXPECT_EQ(plan.sides, want);
}

TEST(PlanSides, EveryModeAndOrderPicksTheExhaustiveAnswer) {
  RequestMaker maker(22);
  int checked = 0;
  for (const Order order : {Order::kAny, Order::kKeep}) {
    for (const Fill fill : {Fill::kOne, Fill::kBoth, Fill::kBalance}) {
      for (int round = 0; round < 360; ++round) {
        const int rows = round < 300 ? maker.Between(0, 7) : round < 356 ? maker.Between(8, 10) : maker.Between(11, 12);
        const SidesRequest request = maker.Make(rows, fill, order);
        if (CheckPins(request)) continue;  // the refusal has tests of its own
        ExpectReferencePlan(request);
        ++checked;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  EXPECT_GT(checked, 1400);
}

// Beyond what 3^n allows, the rules' order of plans (the music, then side
// one's seconds or the longer side's) against a dynamic program over both
// sides' lengths: for every pair of lengths the fewest rows that make it
// (the music is the lengths less a gap a row). Short tracks on short sides,
// so that the pairs are few; every track at least a hundredth long, so that
// a side of length 0 is an empty one.
TEST(PlanSides, BothAndBalanceReachTheBestOrderOfPlansBeyondTwelveRows) {
  RequestMaker maker(40);
  for (int round = 0; round < 120; ++round) {
    SidesRequest request;
    request.fill = round % 2 == 0 ? Fill::kBoth : Fill::kBalance;
    const int rows = maker.Between(13, 40);
    for (int r = 0; r < rows; ++r) request.lengths.push_back(maker.Between(1, 4) == 1 ? maker.Between(1, 40) : maker.Between(20, 90));
    request.tape = maker.Between(0, 1) == 0 ? TapeModel{} : TapeModel{maker.Between(0, 60), maker.Between(0, 20)};
    request.side_seconds = static_cast<float>(maker.Between(1, 4)) + 0.25f * static_cast<float>(maker.Between(0, 3));
    const std::int64_t gap = request.tape.gap;
    const std::int64_t offset = request.tape.leader - gap;
    // The longest side that fits, in lengths with their gaps.
    const auto room = static_cast<int>(std::floor(request.side_seconds) * 100 + 60 - offset);
    constexpr int kNone = 1000;
    std::vector<int> fewest(static_cast<std::size_t>((room + 1) * (room + 1)), kNone);
    auto at = [&](int one, int two) -> int& { return fewest[static_cast<std::size_t>(one * (room + 1) + two)]; };
    at(0, 0) = 0;
    for (const std::int64_t length : request.lengths) {
      const auto v = static_cast<int>(length + gap);
      for (int one = room; one >= 0; --one) {
        for (int two = room; two >= 0; --two) {
          int best = at(one, two);
          if (one >= v && at(one - v, two) != kNone) best = std::min(best, at(one - v, two) + 1);
          if (two >= v && at(one, two - v) != kNone) best = std::min(best, at(one, two - v) + 1);
          at(one, two) = best;
        }
      }
    }
    auto seconds = [&](int length) { return length == 0 ? 0.0 : std::nearbyint(static_cast<double>(length + offset) / 100); };
    auto fits = [&](int length) { return length == 0 || seconds(length) < request.side_seconds; };
    std::optional<std::array<double, 3>> want;
    for (int one = 0; one <= room; ++one) {
      for (int two = 0; two <= room; ++two) {
        if (at(one, two) == kNone || !fits(one) || !fits(two)) continue;
        const double music = one + two - static_cast<double>(gap) * at(one, two);
        const std::array<double, 3> rank =
            request.fill == Fill::kBoth
                ? std::array<double, 3>{music, seconds(one), 0}
                : std::array<double, 3>{music, -std::max(seconds(one), seconds(two)), seconds(one) >= seconds(two) ? 1.0 : 0.0};
        if (!want || rank > *want) want = rank;
      }
    }
    const SidesPlan plan = PlanSides(request);
    SCOPED_TRACE(Describe(request));
    ASSERT_EQ(plan.end, PlanEnd::kExact);
    const Reference reference{request};
    ASSERT_TRUE(reference.Fits(plan.sides, Side::kOne));
    ASSERT_TRUE(reference.Fits(plan.sides, Side::kTwo));
    const double one = reference.Seconds(plan.sides, Side::kOne);
    const double two = reference.Seconds(plan.sides, Side::kTwo);
    const auto music = static_cast<double>(reference.Music(plan.sides));
    const std::array<double, 3> got = request.fill == Fill::kBoth
                                          ? std::array<double, 3>{music, one, 0}
                                          : std::array<double, 3>{music, -std::max(one, two), one >= two ? 1.0 : 0.0};
    EXPECT_EQ(got, want);
  }
}

// ---- Pins ----------------------------------------------------------------------------------

// A pin holds exactly when some plan keeps every pin with both sides
// fitting (with order keep, side one and side two each a run); the trouble
// names the first side that cannot, with its pinned time.
TEST(CheckPins, RefusesExactlyWhenNoPlanKeepsThePinsWithBothSidesFitting) {
  RequestMaker maker(7);
  int refused = 0;
  for (int round = 0; round < 600; ++round) {
    const Order order = round % 2 == 0 ? Order::kAny : Order::kKeep;
    SidesRequest request = maker.Make(maker.Between(1, 8), Fill::kBoth, order);
    request.pins.assign(request.lengths.size(), Side::kNone);
    for (Side& pin : request.pins) pin = maker.Between(0, 2) == 0 ? Side::kOne : maker.Between(0, 2) == 0 ? Side::kTwo : Side::kNone;
    const auto trouble = CheckPins(request);
    SCOPED_TRACE(Describe(request));
    const Reference reference{request};
    bool held = false;
    reference.EveryAssignment([&](const std::vector<Side>& sides) {
      held = held || (reference.PinsHold(sides) && reference.Fits(sides, Side::kOne) && reference.Fits(sides, Side::kTwo) &&
                      (order == Order::kAny || reference.KeepsOrder(sides, false)));
    });
    EXPECT_EQ(trouble.has_value(), !held);
    if (!trouble) continue;
    ++refused;
    if (trouble->kind == PinTrouble::Kind::kOutOfOrder) {
      EXPECT_EQ(request.pins[static_cast<std::size_t>(trouble->side_two_row - 1)], Side::kTwo);
      EXPECT_EQ(request.pins[static_cast<std::size_t>(trouble->side_one_row - 1)], Side::kOne);
      EXPECT_LT(trouble->side_two_row, trouble->side_one_row);
      continue;
    }
    EXPECT_GT(trouble->Excess(), 0);
    if (order == Order::kAny) {
      std::vector<Side> pinned_only = request.pins;
      EXPECT_EQ(trouble->time, reference.Time(pinned_only, trouble->side));
      // Side one is named first.
      if (trouble->side == Side::kTwo) {
        EXPECT_TRUE(reference.Fits(pinned_only, Side::kOne));
      }
    }
  }
  EXPECT_GT(refused, 100);
}

TEST(CheckPins, NamesTheSideAndByHowMuch) {
  // A 30-minute side holds up to 29:59.49 (1799 s after rounding).
  SidesRequest request{{179949, 6000, 90000}, {Side::kOne, Side::kNone, Side::kTwo}, 1800};
  EXPECT_EQ(CheckPins(request), std::nullopt);
  request.lengths[0] = 179951;  // 29:59.51
  auto trouble = CheckPins(request);
  ASSERT_TRUE(trouble);
  EXPECT_EQ(trouble->side, Side::kOne);
  EXPECT_EQ(trouble->time, 179951);
  EXPECT_EQ(trouble->longest, 179949);
  EXPECT_EQ(trouble->Excess(), 2);
  // The leader and the gap count: two tracks of 14:59 on side two, 2 s between.
  request = {{89900, 0, 89900}, {Side::kTwo, Side::kNone, Side::kTwo}, 1800, {0, 200}};
  trouble = CheckPins(request);
  ASSERT_TRUE(trouble);
  EXPECT_EQ(trouble->side, Side::kTwo);
  EXPECT_EQ(trouble->time, 180000);
  // In list order a side-two pin above a side-one pin cannot hold.
  request = {{100, 100, 100}, {Side::kNone, Side::kTwo, Side::kOne}, 1800, {}, Fill::kOne, Order::kKeep};
  trouble = CheckPins(request);
  ASSERT_TRUE(trouble);
  EXPECT_EQ(trouble->kind, PinTrouble::Kind::kOutOfOrder);
  EXPECT_EQ(trouble->side_two_row, 2);
  EXPECT_EQ(trouble->side_one_row, 3);
}

// ---- The shortest tape -----------------------------------------------------------------------

TEST(ShortestTape, IsTheFirstPresetOnWhichEverythingFits) {
  RequestMaker maker(46);
  for (int round = 0; round < 300; ++round) {
    SidesRequest request = maker.Make(maker.Between(0, 8), Fill::kBoth, round % 2 == 0 ? Order::kAny : Order::kKeep);
    for (std::int64_t& length : request.lengths) length = length * maker.Between(1, 8) / 2;
    const auto tape = ShortestTape(request);
    SCOPED_TRACE(Describe(request));
    std::optional<std::string_view> want;
    for (const TapePreset& preset : kTapePresets) {
      if (Reference{request}.AllFit(static_cast<float>(preset.minutes * 30))) {
        want = preset.name;
        break;
      }
    }
    EXPECT_EQ(tape ? std::optional<std::string_view>(tape->name) : std::nullopt, want);
  }
}

// A C60 side is 30 minutes: 29:59.49 rounds to 1799 s and fits, 29:59.50
// rounds to 1800 s (even) and does not.
TEST(ShortestTape, AtItsEdges) {
  struct Case {
    const char* what;
    SidesRequest request;
    std::optional<std::string_view> tape;
  };
  const std::vector<Case> cases = {
      {"nothing at all", {}, "C46"},
      {"two tracks that fill a C60 to the limit", {{179949, 179949}}, "C60"},
      {"one of them a hundredth longer", {{179950, 179949}}, "C64"},
      {"with a leader of 1 s", {{179849, 179849}, {}, 0, {100, 0}}, "C60"},
      {"and a gap of 2 s between two tracks", {{89800, 89849, 179849}, {}, 0, {100, 200}}, "C60"},
      {"the gap makes it too long", {{89800, 89850, 179849}, {}, 0, {100, 200}}, "C64"},
      {"two C60 sides' worth pinned to side one", {{180000, 180000}, {Side::kOne, Side::kOne}}, std::nullopt},
      {"a track longer than a C120 side", {{360000}}, std::nullopt},
      {"just within a C120 side", {{359949, 359949}}, "C120"},
      {"in list order the long pair falls on one side",
       {{100000, 100000, 80000, 79949}, {}, 0, {}, Fill::kOne, Order::kKeep},
       "C70"},
      {"in any order it does not", {{100000, 100000, 80000, 79949}}, "C64"},
  };
  for (const Case& c : cases) {
    const auto tape = ShortestTape(c.request);
    EXPECT_EQ(tape ? std::optional<std::string_view>(tape->name) : std::nullopt, c.tape) << c.what;
  }
}

// ---- Limits --------------------------------------------------------------------------------

// Nearly equal tracks whose total is just above the two sides, with a leader
// and gaps: the search looks at plans before it can settle.
SidesRequest SearchedRequest() {
  SidesRequest request;
  std::mt19937_64 random(5);
  std::int64_t total = 0;
  for (int r = 0; r < 60; ++r) {
    request.lengths.push_back(std::uniform_int_distribution<std::int64_t>(12000, 42000)(random));
    total += request.lengths.back();
  }
  request.side_seconds = static_cast<float>(total / 200 - 1);
  request.tape = {300, 200};
  request.fill = Fill::kBalance;
  return request;
}

TEST(PlanSides, WhenTheTimeRunsOutTheBestFoundIsAValidPlan) {
  const SidesRequest request = SearchedRequest();
  PlanLimits limits;
  limits.time = std::chrono::milliseconds(0);
  const SidesPlan plan = PlanSides(request, limits);
  EXPECT_EQ(plan.end, PlanEnd::kBestFound);
  const Reference reference{request};
  ASSERT_EQ(plan.sides.size(), request.lengths.size());
  EXPECT_TRUE(reference.Fits(plan.sides, Side::kOne));
  EXPECT_TRUE(reference.Fits(plan.sides, Side::kTwo));
}

TEST(PlanSides, TheStopPollCancels) {
  int polls = 0;
  PlanLimits limits;
  limits.stop = [&] { return ++polls > 0; };
  const SidesPlan plan = PlanSides(SearchedRequest(), limits);
  EXPECT_EQ(plan.end, PlanEnd::kCancelled);
  EXPECT_EQ(polls, 1);
  EXPECT_TRUE(plan.sides.empty());
}

}  // namespace
}  // namespace dubsort
