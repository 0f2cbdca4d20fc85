// The search beyond 30 rows, where its combination numbers outgrow the
// state's 32-bit fields, and the tape's leader and gaps: the winner against
// a dynamic program over the totals and, where most rows can never fit, the
// enumeration itself; ESC typed ahead against the literal search; the
// progress shares at the chunk ends, which a double would round up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/front_end.h"
#include "optimise/search.h"
#include "optimise/sides_plan.h"
#include "support/literal_search.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using testing::EnumerateByTotals;
using testing::ExpectSameSearchState;
using testing::FromHundredths;
using testing::LiteralSearchSideOne;
using testing::PrepareSearch;
using testing::TestProgram;
using testing::TrackTime;
using testing::WideOutcome;

struct Instance {
  std::vector<std::int64_t> rows;  // hundredths
  float tape_seconds = 0;
  TapeModel tape;

  std::vector<TrackTime> Tracks() const {
    std::vector<TrackTime> tracks;
    for (const std::int64_t row : rows) tracks.push_back(FromHundredths(row));
    return tracks;
  }

  std::string Describe() const {
    std::ostringstream text;
    text.precision(9);
    text << rows.size() << " rows, side " << tape_seconds << " s, leader " << tape.leader << ", gap " << tape.gap
         << ":";
    for (const std::int64_t row : rows) text << ' ' << row;
    return text.str();
  }
};

void Prepare(TestProgram& t, const Instance& instance, float mode = 2) {
  PrepareSearch(t.state(), instance.Tracks(), 0, mode);
  t.state().TapeSeconds = instance.tape_seconds;
  t.program.tape = instance.tape;
}

WideOutcome Found(const TestProgram& t) { return {t.program.wide_combination, t.program.state.BestShortfall}; }

class InstanceMaker {
 public:
  explicit InstanceMaker(std::uint64_t seed) : random_(seed) {}

  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
  }

  // Tracks of 2 to 7 minutes as read from a disc, a few lengths repeated
  // (ties), typed ones (all ending in 50 hundredths), or a few of length 0;
  // a side from a C46 to a C120, now and then with a fraction; a leader and
  // gap now and then.
  Instance Make(int rows) {
    Instance instance;
    const auto style = Between(0, 3);
    std::vector<std::int64_t> pool;
    for (int i = 0; i < 4; ++i) pool.push_back(Between(12000, 42000));
    for (int i = 0; i < rows; ++i) {
      switch (style) {
        case 0: instance.rows.push_back(Between(12000, 42000)); break;
        case 1: instance.rows.push_back(pool[static_cast<std::size_t>(Between(0, 3))]); break;
        case 2: instance.rows.push_back(Between(120, 420) * 100 + 50); break;
        default: instance.rows.push_back(Between(0, 9) == 0 ? 0 : Between(12000, 42000)); break;
      }
    }
    static constexpr float kFractions[] = {0, 0, 0.25f, 0.5f, 0.75f};
    instance.tape_seconds = static_cast<float>(Between(23, 60) * 60) + kFractions[Between(0, 4)];
    if (Between(0, 2) == 0) instance.tape = {static_cast<std::int32_t>(Between(0, 600)), static_cast<std::int32_t>(Between(0, 300))};
    return instance;
  }

 private:
  std::mt19937_64 random_;
};

TEST(WideSearch, EveryRowCountFrom31To99GivesTheWinnerOfTheEnumeration) {
  InstanceMaker maker(3199);
  for (int rows = 31; rows <= 99; ++rows) {
    const Instance instance = maker.Make(rows);
    TestProgram t;
    Prepare(t, instance);
    ASSERT_EQ(t.RunStep(SearchSideOne), -1);
    SCOPED_TRACE(instance.Describe());
    const WideOutcome want = EnumerateByTotals(instance.rows, instance.tape_seconds, instance.tape);
    EXPECT_EQ(Found(t), want);
    EXPECT_NE(want.best_combination, WideNumber{});
    // The state's 32-bit numbers stay out of it; the flags hold the winner.
    EXPECT_EQ(t.state().Combination, 0);
    EXPECT_EQ(t.state().BestCombination, 0);
    for (int row = 1; row <= rows; ++row) {
      EXPECT_EQ(t.state().SideOneFlags[static_cast<std::size_t>(row)], want.best_combination.Has(row - 1) ? 1 : 0);
    }
  }
}

// Rows that are each longer than the side can be in no accepted combination,
// so the enumeration of the combinations of the others, in order, is the
// enumeration of all 2^n: done here literally, for 31 to 99 rows of which at
// most 14 are short, and with equal short rows so that ties decide.
WideOutcome EnumerateTheShortRows(const Instance& instance) {
  std::vector<int> short_rows;
  for (std::size_t r = 0; r < instance.rows.size(); ++r) {
    if (instance.rows[r] + instance.tape.leader <= instance.tape_seconds * 100 + 100) short_rows.push_back(static_cast<int>(r));
  }
  WideOutcome best{0, 999999};
  for (std::uint32_t subset = 1; subset < (std::uint32_t{1} << short_rows.size()); ++subset) {
    std::int64_t time = 0;
    int tracks = 0;
    WideNumber combination;
    for (std::size_t i = 0; i < short_rows.size(); ++i) {
      if (((subset >> i) & 1) == 0) continue;
      time += instance.rows[static_cast<std::size_t>(short_rows[i])];
      ++tracks;
      combination.Set(short_rows[i]);
    }
    time += instance.tape.leader + std::int64_t{instance.tape.gap} * (tracks - 1);
    const double seconds = std::nearbyint(static_cast<double>(time) / 100);
    if (!(seconds < instance.tape_seconds)) continue;
    const auto shortfall = static_cast<float>(instance.tape_seconds - seconds);
    if (shortfall < best.best_shortfall) best = {combination, shortfall};
  }
  return best;
}

TEST(WideSearch, WhereMostRowsCannotFitTheEnumerationItselfAgrees) {
  InstanceMaker maker(14);
  for (int round = 0; round < 40; ++round) {
    Instance instance;
    const auto rows = static_cast<int>(maker.Between(31, 99));
    const auto short_count = static_cast<int>(maker.Between(1, 14));
    const std::int64_t repeated = maker.Between(1000, 30000);
    for (int r = 0; r < rows; ++r) instance.rows.push_back(maker.Between(400000, 900000));
    for (int i = 0; i < short_count; ++i) {
      const std::int64_t length = maker.Between(0, 2) == 0 ? repeated : maker.Between(1000, 30000);
      instance.rows[static_cast<std::size_t>(maker.Between(0, rows - 1))] = length;
    }
    instance.tape_seconds = static_cast<float>(maker.Between(100, 3600)) + 0.25f * static_cast<float>(maker.Between(0, 3));
    if (round % 3 == 0) instance.tape = {static_cast<std::int32_t>(maker.Between(0, 500)), static_cast<std::int32_t>(maker.Between(0, 500))};
    TestProgram t;
    Prepare(t, instance);
    ASSERT_EQ(t.RunStep(SearchSideOne), -1);
    SCOPED_TRACE(instance.Describe());
    EXPECT_EQ(Found(t), EnumerateTheShortRows(instance));
    EXPECT_EQ(Found(t), EnumerateByTotals(instance.rows, instance.tape_seconds, instance.tape));
  }
}

// With no key the search passes over four chunks; between them it polls.
// After chunk j of n = 99 rows the last combination tried is j x 2^97 - 1,
// whose share is just below j quarters: 24, 49 and 74 percent, 17, 34 and 52
// cells (a double would hold j x 2^97 and show 25, 50 and 75).
TEST(WideSearch, TheIndicatorsStopJustShortOfEachQuarterBetweenChunks) {
  struct Seen : FrontEnd {
    std::vector<std::pair<float, std::int16_t>> fields;
    const ProgramState* state = nullptr;
    std::string PollKey(const Screen&) override {
      fields.push_back({state->Percent, state->BarCells});
      return {};
    }
    std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
    int Finish(const Screen&, int) override { return 0; }
  };
  for (int rows : {45, 64, 99}) {
    Seen seen;
    Console console(seen);
    testing::MemoryTrackFiles files;
    Program program{{}, console, files, {}};
    seen.state = &program.state;
    PrepareSearch(program.state, std::vector<TrackTime>(static_cast<std::size_t>(rows), {3}), 40);
    SearchSideOne(program);
    using Fields = std::vector<std::pair<float, std::int16_t>>;
    EXPECT_EQ(seen.fields, (Fields{{0, 0}, {24, 17}, {49, 34}, {74, 52}})) << rows;
    EXPECT_EQ(program.state.Percent, 100);
    EXPECT_EQ(program.state.BarCells, 70);
    EXPECT_EQ(program.state.PreviousPercent, 99);
    EXPECT_EQ(program.state.PreviousBarCells, 69);
  }
}

// ESC typed ahead after k other keys: the search cancels at combination
// k + 1 with the screen and the state as the literal search leaves them.
TEST(WideSearch, EscTypedAheadCancelsAtItsCombination) {
  InstanceMaker maker(27);
  for (const int rows : {31, 40, 99}) {
    const Instance instance = maker.Make(rows);
    for (const float mode : {1.0f, 2.0f, 3.0f}) {
      for (const std::size_t k : {0u, 1u, 6u, 200u}) {
        const std::string keys = std::string(k, 'x') + "\x1b";
        TestProgram product(keys);
        TestProgram literal(keys);
        Prepare(product, instance, mode);
        Prepare(literal, instance, mode);
        product.console.PrintText("Optimising ...");
        literal.console.PrintText("Optimising ...");
        SCOPED_TRACE(std::to_string(rows) + " rows, mode " + std::to_string(mode) + ", " + std::to_string(k) + " keys");
        ASSERT_EQ(product.RunStep(SearchSideOne), 0);
        ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), 0);
        EXPECT_EQ(product.program.wide_combination, WideNumber(k + 1));
        EXPECT_EQ(product.program.wide_combination, literal.program.wide_combination);
        EXPECT_EQ(product.screen(), literal.screen());
        ExpectSameSearchState(product.state(), literal.state());
      }
    }
  }
}

TEST(WideSearch, KeysOtherThanEscAreSwallowedOnePerCombination) {
  InstanceMaker maker(8);
  const Instance instance = maker.Make(50);
  for (const std::size_t k : {1u, 3u, 100u}) {
    TestProgram t(std::string(k, 'q'));
    Prepare(t, instance);
    ASSERT_EQ(t.RunStep(SearchSideOne), -1);
    EXPECT_EQ(t.front_end.keys_waiting(), 0u);
    EXPECT_EQ(Found(t), EnumerateByTotals(instance.rows, instance.tape_seconds, instance.tape)) << k;
  }
}

// A leader and gap of g each add g to every row and nothing else: the same
// search on the rows shifted by g. Otherwise the literal search, which adds
// them to each combination's sum, and the in-order enumerator agree.
TEST(TapeSearch, LeaderAndGapAreTheRowsShiftedByTheGap) {
  InstanceMaker maker(60);
  for (int round = 0; round < 60; ++round) {
    const int rows = round < 40 ? static_cast<int>(maker.Between(0, 12)) : static_cast<int>(maker.Between(31, 60));
    Instance instance = maker.Make(rows);
    const auto gap = static_cast<std::int32_t>(maker.Between(0, 700));
    instance.tape = {gap, gap};
    Instance shifted = instance;
    for (std::int64_t& row : shifted.rows) row += gap;
    shifted.tape = {};
    TestProgram with_tape;
    TestProgram with_shift;
    Prepare(with_tape, instance);
    Prepare(with_shift, shifted);
    ASSERT_EQ(with_tape.RunStep(SearchSideOne), -1);
    ASSERT_EQ(with_shift.RunStep(SearchSideOne), -1);
    SCOPED_TRACE(instance.Describe());
    EXPECT_EQ(with_tape.state().BestShortfall, with_shift.state().BestShortfall);
    EXPECT_EQ(with_tape.state().BestCombination, with_shift.state().BestCombination);
    EXPECT_EQ(with_tape.state().SideOneFlags, with_shift.state().SideOneFlags);
    EXPECT_EQ(with_tape.state().SideOneSeconds, with_shift.state().SideOneSeconds);
  }
}

TEST(TapeSearch, LeaderAndGapMatchTheLiteralSearch) {
  InstanceMaker maker(61);
  for (int round = 0; round < 300; ++round) {
    const auto rows = static_cast<int>(maker.Between(0, round < 280 ? 9 : 14));
    Instance instance = maker.Make(rows);
    // Sides around the rows' totals, so that the leader and the gaps decide.
    std::int64_t all = 0;
    for (const std::int64_t row : instance.rows) all += row;
    instance.tape_seconds = static_cast<float>(maker.Between(0, all / 100 + 1)) + 0.25f * static_cast<float>(maker.Between(0, 3));
    instance.tape = {static_cast<std::int32_t>(maker.Between(0, 6000)), static_cast<std::int32_t>(maker.Between(0, 3000))};
    const std::string keys(static_cast<std::size_t>(maker.Between(0, 3) == 0 ? maker.Between(0, 40) : 0), 'x');
    TestProgram product(keys);
    TestProgram literal(keys);
    Prepare(product, instance);
    Prepare(literal, instance);
    ASSERT_EQ(product.RunStep(SearchSideOne), -1);
    ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), -1);
    SCOPED_TRACE(instance.Describe());
    ExpectSameSearchState(product.state(), literal.state());
    ProgramState fresh;
    PrepareSearch(fresh, instance.Tracks(), 0);
    fresh.TapeSeconds = instance.tape_seconds;
    EXPECT_EQ(testing::EnumerateInOrder(fresh, instance.tape),
              (testing::SearchOutcome{literal.state().BestCombination, literal.state().BestShortfall}));
  }
}

// The planner's fill one is the search's side one, with or without a tape.
TEST(TapeSearch, FillOneOfThePlannerIsTheSearchsSideOne) {
  InstanceMaker maker(62);
  for (int round = 0; round < 40; ++round) {
    const Instance instance = maker.Make(static_cast<int>(maker.Between(0, 99)));
    TestProgram t;
    Prepare(t, instance);
    ASSERT_EQ(t.RunStep(SearchSideOne), -1);
    SidesRequest request;
    request.lengths = instance.rows;
    request.side_seconds = instance.tape_seconds;
    request.tape = instance.tape;
    const SidesPlan plan = PlanSides(request);
    SCOPED_TRACE(instance.Describe());
    ASSERT_EQ(plan.sides.size(), instance.rows.size());
    for (std::size_t r = 0; r < instance.rows.size(); ++r) {
      EXPECT_EQ(plan.sides[r], t.state().SideOneFlags[r + 1] == 1 ? Side::kOne : Side::kTwo) << r + 1;
    }
  }
}

}  // namespace
}  // namespace dubsort
