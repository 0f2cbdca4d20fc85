// The search against the literal search (every combination in order, float
// sums over the rows) and against the in-order enumerator, on random
// instances built to hit every way a fast search can go wrong: ties between
// different totals that round to the same second, halves rounding to even,
// sides with fractions, sides of 0 and below, nothing fitting, tracks of
// length 0, huge typed minutes, no rows at all, and keys typed ahead so that
// the bulk part starts at any combination.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/front_end.h"
#include "optimise/search.h"
#include "support/literal_search.h"
#include "support/search_setup.h"
#include "support/test_program.h"

namespace dubsort {
namespace {

using testing::EnumerateInOrder;
using testing::ExpectSameSearchState;
using testing::LiteralSearchSideOne;
using testing::PrepareSearch;
using testing::SearchOutcome;
using testing::TestProgram;
using testing::TrackTime;

struct Instance {
  std::vector<TrackTime> tracks;
  float tape_seconds = 0;
  float mode = 0;
  std::int16_t track_count = 0;
  std::size_t keys_ahead = 0;

  std::string Describe() const {
    std::ostringstream text;
    text.precision(9);
    text << "side " << tape_seconds << " s, mode " << mode << ", disc " << track_count << ", keys " << keys_ahead
         << ", tracks";
    for (const TrackTime& t : tracks) text << ' ' << t.minutes << ':' << t.seconds << '.' << t.hundredths;
    return text.str();
  }
};

class InstanceMaker {
 public:
  explicit InstanceMaker(std::uint64_t seed) : random_(seed) {}

  Instance Make(int rows) {
    Instance instance;
    const int style = Between(0, 7);
    for (int i = 0; i < rows; ++i) instance.tracks.push_back(Track(style, instance.tracks));
    instance.tape_seconds = Side(instance.tracks);
    static constexpr float kModes[] = {0, 1, 2, 3, 3, 7};
    instance.mode = kModes[Between(0, 5)];
    instance.track_count = static_cast<std::int16_t>(Chance(0.2) ? Between(27, 30) : rows);
    if (Chance(0.3)) instance.keys_ahead = static_cast<std::size_t>(Between(0, (1 << rows) + 2));
    return instance;
  }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

 private:
  TrackTime Track(int style, const std::vector<TrackTime>& earlier) {
    auto f = [](int value) { return static_cast<float>(value); };
    switch (style) {
      case 0:  // typed in: every track has 50 hundredths
        return {f(Between(0, 9)), f(Between(0, 59)), 50};
      case 1:  // read from a disc
        return {f(Between(0, 9)), f(Between(0, 59)), f(Between(0, 99))};
      case 2:  // quarters and halves of a second
        return {f(Between(0, 3)), f(Between(0, 59)), f(25 * Between(0, 3))};
      case 3:  // many tracks of length 0
        if (Chance(0.5)) return {0, 0, 0};
        return {f(Between(0, 5)), f(Between(0, 59)), 50};
      case 4:  // huge typed minutes next to ordinary tracks
        if (Chance(0.4)) return {f(Between(0, 32767)), f(Between(0, 59)), 50};
        return {f(Between(0, 9)), f(Between(0, 59)), f(Between(0, 99))};
      case 5:  // repeats: equal totals from different rows
        if (!earlier.empty() && Chance(0.6)) return earlier[static_cast<std::size_t>(Between(0, static_cast<int>(earlier.size()) - 1))];
        return {f(Between(0, 6)), f(Between(0, 59)), f(Between(0, 99))};
      case 6: {  // hundredths around a half: different totals, same rounded second
        static constexpr int kNearHalf[] = {45, 49, 50, 51, 55, 0};
        return {f(Between(0, 4)), f(Between(0, 59)), f(kNearHalf[Between(0, 5)])};
      }
      default:  // short tracks: a few seconds, so that many subsets collide
        return {0, f(Between(0, 6)), f(Between(0, 99))};
    }
  }

  static double Seconds(const TrackTime& t) { return t.minutes * 60.0 + t.seconds + t.hundredths / 100.0; }

  double SubsetSeconds(const std::vector<TrackTime>& tracks) {
    double total = 0;
    for (const TrackTime& t : tracks) {
      if (Chance(0.5)) total += Seconds(t);
    }
    return total;
  }

  float Side(const std::vector<TrackTime>& tracks) {
    static constexpr double kFractions[] = {0, 0.25, 0.5, 0.75, 0.4, 0.6};
    double all = 0;
    for (const TrackTime& t : tracks) all += Seconds(t);
    switch (Between(0, 7)) {
      case 0:  // anywhere up to the whole, with a fraction
        return static_cast<float>(std::floor(all * Between(0, 100) / 100) + kFractions[Between(0, 5)]);
      case 1:  // a subset's own total, to the second or the quarter: exact fills, and totals just above the side
        return static_cast<float>(std::floor(SubsetSeconds(tracks)) + kFractions[Between(0, 3)]);
      case 2:  // a subset's rounded seconds: that subset fills the side exactly
        return static_cast<float>(std::nearbyint(SubsetSeconds(tracks)));
      case 3: {  // 0 and below
        static constexpr float kSides[] = {0, -0.5f, -60, 0.25f, 0.5f, 1};
        return kSides[Between(0, 5)];
      }
      case 4: {  // at or just below the shortest track: nothing, or only short subsets, fit
        double shortest = 1e9;
        for (const TrackTime& t : tracks) shortest = std::min(shortest, Seconds(t));
        if (tracks.empty()) shortest = 0;
        return static_cast<float>(std::nearbyint(shortest) - kFractions[Between(0, 2)]);
      }
      case 5:  // shortfalls about the start value 999999
        return static_cast<float>(std::floor(SubsetSeconds(tracks)) + 999999 + Between(-2, 2) + kFractions[Between(0, 2)]);
      case 6:  // a typed tape length in minutes, times 60 in single precision
        return static_cast<float>(static_cast<float>(Between(1, 900) / 10.0) * 60.0);
      default:  // the whole, give or take a little
        return static_cast<float>(std::floor(all) + Between(-3, 3) + kFractions[Between(0, 5)]);
    }
  }

  std::mt19937_64 random_;
};

void Prepare(TestProgram& t, const Instance& instance) {
  PrepareSearch(t.state(), instance.tracks, 0, instance.mode);
  t.state().TapeSeconds = instance.tape_seconds;
  t.state().TrackCount = instance.track_count;
}

TEST(SearchProperty, TenThousandRandomInstancesMatchTheLiteralSearch) {
  InstanceMaker maker(20240611);
  int failures = 0;
  for (int i = 0; i < 10000 && failures < 5; ++i) {
    // Mostly small, since the literal search costs 2^n x n, yet every n up to 20.
    const int rows = i < 9400 ? maker.Between(0, 10) : i < 9950 ? maker.Between(11, 14) : i < 9995 ? maker.Between(15, 18) : maker.Between(19, 20);
    const Instance instance = maker.Make(rows);
    const std::string keys(instance.keys_ahead, 'x');
    TestProgram product(keys);
    TestProgram literal(keys);
    Prepare(product, instance);
    Prepare(literal, instance);
    ASSERT_EQ(product.RunStep(SearchSideOne), -1);
    ASSERT_EQ(literal.RunStep(LiteralSearchSideOne), -1);
    SCOPED_TRACE("instance " + std::to_string(i) + ": " + instance.Describe());
    ExpectSameSearchState(product.state(), literal.state());
    // The enumerator is the oracle for larger instances; it must agree here too.
    const SearchOutcome enumerated = EnumerateInOrder([&] {
      ProgramState fresh;
      PrepareSearch(fresh, instance.tracks, 0);
      fresh.TapeSeconds = instance.tape_seconds;
      return fresh;
    }());
    EXPECT_EQ(enumerated, (SearchOutcome{literal.state().BestCombination, literal.state().BestShortfall}));
    if (::testing::Test::HasFailure()) ++failures;
  }
}

TEST(SearchProperty, LargeInstancesMatchTheInOrderEnumerator) {
  InstanceMaker maker(77);
  std::vector<int> sizes;
  for (int i = 0; i < 60; ++i) sizes.push_back(maker.Between(21, 24));
  sizes.insert(sizes.end(), {26, 28, 30});
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    Instance instance = maker.Make(sizes[i]);
    instance.keys_ahead = maker.Chance(0.5) ? static_cast<std::size_t>(maker.Between(0, 5000)) : 0;
    TestProgram product(std::string(instance.keys_ahead, 'x'));
    Prepare(product, instance);
    ASSERT_EQ(product.RunStep(SearchSideOne), -1);
    ProgramState fresh;
    PrepareSearch(fresh, instance.tracks, 0);
    fresh.TapeSeconds = instance.tape_seconds;
    SCOPED_TRACE("instance " + std::to_string(i) + ": " + instance.Describe());
    EXPECT_EQ(EnumerateInOrder(fresh),
              (SearchOutcome{product.state().BestCombination, product.state().BestShortfall}));
  }
}

// Keys that become waiting once the search has got to a combination, the way
// keys pressed in a terminal during the search do; records the combination
// at which each key was actually taken.
class KeysPressedDuringSearch : public FrontEnd {
 public:
  explicit KeysPressedDuringSearch(std::vector<std::pair<std::int32_t, std::string>> keys) : keys_(std::move(keys)) {}

  std::string PollKey(const Screen&) override {
    if (next_ == keys_.size() || state->Combination < keys_[next_].first) return {};
    taken.push_back({state->Combination, keys_[next_].second});
    return keys_[next_++].second;
  }
  std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
  int Finish(const Screen&, int) override { return 0; }

  const ProgramState* state = nullptr;
  std::vector<std::pair<std::int32_t, std::string>> taken;

 private:
  std::vector<std::pair<std::int32_t, std::string>> keys_;
  std::size_t next_ = 0;
};

struct SearchRun {
  int status = -1;  // -1: the search returned
  ProgramState state;
  Screen screen;
  std::vector<std::pair<std::int32_t, std::string>> taken;
};

template <typename Search>
SearchRun RunWithKeys(const Instance& instance, std::vector<std::pair<std::int32_t, std::string>> keys, Search search) {
  testing::MemoryTrackFiles files;
  KeysPressedDuringSearch front_end(std::move(keys));
  Console console(front_end);
  Program program{{}, console, files, {}};
  front_end.state = &program.state;
  PrepareSearch(program.state, instance.tracks, 0, instance.mode);
  program.state.TapeSeconds = instance.tape_seconds;
  program.state.TrackCount = instance.track_count;
  SearchRun run;
  try {
    search(program);
  } catch (const ProgramEnd& end) {
    run.status = end.status;
  }
  run.state = program.state;
  run.screen = console.screen();
  run.taken = front_end.taken;
  return run;
}

// A key pressed while combinations are settled in bulk is taken at the next
// poll and handled there as if it had been typed ahead: the same winner, the
// same state and, for ESC, the same screen as the literal search given that
// key at that very combination.
TEST(SearchProperty, KeysPressedDuringTheBulkAreHandledAtTheNextPoll) {
  InstanceMaker maker(5);
  for (int round = 0; round < 4; ++round) {
    Instance instance = maker.Make(22);
    instance.mode = static_cast<float>(std::min(round + 1, 3));
    instance.track_count = round == 3 ? 27 : 22;
    std::vector<std::pair<std::int32_t, std::string>> pressed;
    // The last chunk of 2^20 starts at 3 x 2^20: a key pressed after that is never polled.
    for (std::int32_t at = 1; at < 3 << 20; at += maker.Between(1, 1 << 20)) pressed.push_back({at, "x"});
    if (round % 2 == 0) pressed.back().second = "\x1b";
    const SearchRun product = RunWithKeys(instance, pressed, [](Program& p) { SearchSideOne(p); });
    const SearchRun literal = RunWithKeys(instance, product.taken, [](Program& p) { LiteralSearchSideOne(p); });
    SCOPED_TRACE("round " + std::to_string(round) + ": " + instance.Describe());
    EXPECT_EQ(product.status, round % 2 == 0 ? 0 : -1);
    EXPECT_EQ(product.status, literal.status);
    EXPECT_EQ(product.taken, literal.taken);
    EXPECT_EQ(product.screen, literal.screen);
    ExpectSameSearchState(product.state, literal.state);
  }
}

}  // namespace
}  // namespace dubsort
