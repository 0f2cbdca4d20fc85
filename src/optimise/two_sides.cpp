#include "optimise/two_sides.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "optimise/music_tables.h"
#include "optimise/reachable_totals.h"
#include "optimise/subset_totals.h"

// Fill both and fill balance, exactly. A plan is side one's set, then the
// best completion on side two of what side one leaves; the rules rank plans
// by a key (the music, then side one's rounded seconds, or the longer side's
// and whether side one is the longer), then by side one's number, then by
// side two's. So side one's sets are searched depth first from the top row
// down, leaving each row out before taking it, which visits them lowest
// number first: the first set that reaches a key is the first side one with
// that key. At each set the best completion is worked out whole (the most
// music of the rest within side two, the shortest of those), and once the
// search ends, side two's first set for the winner is read off prefix
// tables row by row from the top, as the search reads off its combination.
//
// What keeps the search small is a floor: a plan must reach it to count, and
// each node of the search asks whether any set below it still can. Side
// one's length must then fall in a window, from the music it must hold (the
// floor's less the most side two can have) and, where no plan below can
// record more music than the floor, from the floor's seconds; the prefix
// sets of reachable lengths say exactly whether the rows still open can
// make it. Taking a row onto side one also bounds the music below: the rows
// not on side one, within both sides' room, can hold no more than a set of
// them within that room alone. Floors start at the best key the bounds
// allow, and a search that finds nothing above its floor proves it, so the
// floor is lowered, ever faster, and the search run again. The first search
// that finds a plan has the winner: after its first plan it goes on for
// strictly better ones only, which also keeps the first of equal plans.
//
// Lengths here include one gap a track, so a side of k tracks is as long as
// their lengths and the leader less one gap ("offset"); its music is the
// lengths less k gaps. The tables that need the music count rows too.

namespace dubsort {
namespace {

using Clock = std::chrono::steady_clock;

// A plan's worth, greater being better. Both: {music, side one's rounded
// seconds, 0}. Balance: {music, minus the longer side's rounded seconds,
// 1 where side one is the longer or equal}.
using Key = std::array<std::int64_t, 3>;
constexpr std::int64_t kAny = std::numeric_limits<std::int64_t>::min() / 4;  // a floor every plan passes

// Table cells that a bound may fill at a step of the search, and once at
// the start.
constexpr std::int64_t kStepBudget = std::int64_t{1} << 21;
constexpr std::int64_t kSetUpBudget = std::int64_t{1} << 26;
// Nodes between two looks at the clock; every plan looked at looks too.
constexpr int kNodesPerCheck = 512;
constexpr auto kPollEvery = std::chrono::milliseconds(1);

// Rows decided onto side one, or a total of rows.
struct Rows {
  std::int64_t length = 0;
  std::int64_t music = 0;
  int count = 0;
  WideNumber set;

  void Add(int row, std::int64_t row_length, std::int64_t row_music) {
    length += row_length;
    music += row_music;
    ++count;
    set.Set(row);
  }
};

struct Node {
  Rows one;                     // rows decided onto side one
  std::int64_t most_music = 0;  // no plan below the node records more
};

struct Plan {
  Key key{};
  WideNumber one;
};

Clock::time_point Deadline(Clock::duration time) {
  const auto now = Clock::now();
  return time >= Clock::time_point::max() - now ? Clock::time_point::max() : now + time;
}

class TwoSides {
 public:
  TwoSides(const std::vector<std::int64_t>& lengths, const std::vector<Side>& pins, std::int64_t longest_fit,
           const TapeModel& tape, bool balance, const PlanLimits& limits)
      : rows_(static_cast<int>(lengths.size())), gap_(tape.gap), offset_(tape.Offset()),
        room_(longest_fit - offset_), balance_(balance), limits_(limits), deadline_(Deadline(limits.time)) {
    std::vector<std::int64_t> free_lengths;
    one_before_.resize(static_cast<std::size_t>(rows_) + 1);
    free_before_.resize(static_cast<std::size_t>(rows_) + 1);
    for (int r = 0; r < rows_; ++r) {
      const std::int64_t music = lengths[static_cast<std::size_t>(r)];
      length_.push_back(music + gap_);
      music_.push_back(music);
      const Side pin = r < static_cast<int>(pins.size()) ? pins[static_cast<std::size_t>(r)] : Side::kNone;
      pin_.push_back(pin);
      Rows& ones = one_before_[static_cast<std::size_t>(r) + 1];
      ones = one_before_[static_cast<std::size_t>(r)];
      free_before_[static_cast<std::size_t>(r) + 1] = free_before_[static_cast<std::size_t>(r)];
      if (pin == Side::kOne) ones.Add(r, length_.back(), music);
      if (pin == Side::kTwo) two_.Add(r, length_.back(), music);
      if (pin == Side::kNone) {
        free_.push_back({length_.back(), music});
        free_rows_.push_back(r);
        free_lengths.push_back(length_.back());
        ++free_before_[static_cast<std::size_t>(r) + 1];
      }
    }
    room_two_ = two_.count > 0 ? room_ - two_.length : room_;
    free_lengths_ = std::move(free_lengths);
  }

  SidesPlan Solve() {
    SidesPlan plan;
    plan.sides.assign(static_cast<std::size_t>(rows_), Side::kNone);
    const Rows& ones = one_before_.back();
    if (room_ < 0 || room_two_ < 0 || ones.length > room_) {
      // Nothing fits, or pins that do not hold: only the pins, as they are.
      for (int r = 0; r < rows_; ++r) plan.sides[static_cast<std::size_t>(r)] = pin_[static_cast<std::size_t>(r)];
      return plan;
    }
    SetUp();
    // An empty side one, where no pin holds it, is the first of all.
    const std::optional<Key> empty_one = ones.count == 0 ? std::optional<Key>(Evaluate(ones)) : std::nullopt;
    for (const Key& floor : Floors()) {
      // A plan looked at by a search that found none above its floor is a
      // floor that holds: no lower one is needed.
      threshold_ = seen_ ? std::max(floor, seen_->key) : floor;
      strict_ = found_ = looked_ = false;
      if (empty_one) Consider(*empty_one, ones.set);
      const Node root{{}, most_music_};
      if (!Pruned(rows_, root)) Descend(rows_, root);
      if (found_ || stopped_) break;
    }
    if (cancelled_) return {{}, PlanEnd::kCancelled};
    // Side one with its pins alone is a plan, when the time ran out before any.
    if (!seen_) seen_ = Plan{Evaluate(ones), ones.set};
    const Plan& chosen = found_ && !stopped_ ? best_ : *seen_;
    plan.end = stopped_ ? PlanEnd::kBestFound : PlanEnd::kExact;
    const WideNumber two = SideTwo(chosen);
    for (int r = 0; r < rows_; ++r) {
      Side& side = plan.sides[static_cast<std::size_t>(r)];
      if (chosen.one.Has(r)) side = Side::kOne;
      if (two.Has(r)) side = Side::kTwo;
    }
    return plan;
  }

 private:
  std::int64_t Rounded(std::int64_t length, std::int64_t count) const {
    return count == 0 ? 0 : RoundedSeconds(length + offset_);
  }

  Key KeyOf(std::int64_t music, std::int64_t one_seconds, std::int64_t two_seconds) const {
    if (!balance_) return {music, one_seconds, 0};
    return {music, -std::max(one_seconds, two_seconds), one_seconds >= two_seconds ? 1 : 0};
  }

  void SetUp() {
    const std::int64_t rows_room = room_ - one_before_.back().length + room_two_;
    // Both sides as one side of their rooms together: no plan records more
    // music, and one that records as much is at least as long.
    const Rows& ones = one_before_.back();
    MusicChoice all;
    if (MostMusic(free_, rows_room, gap_, scratch_, all, kSetUpBudget)) {
      most_music_ = all.music + ones.music + two_.music;
      shortest_most_ = all.length + ones.length + two_.length;
    } else {
      // A row holds no more than the most music of a row, and takes a gap.
      std::int64_t most_per_row = 0;
      for (const std::int64_t music : music_) most_per_row = std::max(most_per_row, music);
      most_music_ = MusicBound(free_, rows_room, gap_) + ones.music + two_.music;
      shortest_most_ = most_music_ + (most_per_row > 0 ? gap_ * ((most_music_ + most_per_row - 1) / most_per_row) : 0);
    }
    most_on_two_ = MostMusicWithin(free_, room_two_, gap_, kSetUpBudget, scratch_) + two_.music;
    shortest_longer_ =
        most_music_ == 0 ? 0 : RoundedSeconds(std::max<std::int64_t>(0, (shortest_most_ + 2 * offset_ + 1) / 2));
    std::vector<Band> bands;
    std::int64_t prefix = 0;
    bands.push_back({0, 0});
    for (const std::int64_t length : free_lengths_) {
      prefix += length;
      bands.push_back({0, std::min(room_, prefix)});
    }
    reach_ = std::make_unique<PrefixReach>(free_lengths_.data(), std::move(bands), reach_storage_);
    if (gap_ > 0) music_bound_ = std::make_unique<PrefixMusicBound>(free_, room_, gap_);
  }

  // The floors, from the best key the bounds allow down to one every plan
  // passes; the steps double.
  std::vector<Key> Floors() const {
    std::vector<Key> floors;
    const std::int64_t most = most_music_;
    const std::int64_t longest_side = RoundedSeconds(room_ + offset_);
    if (balance_) {
      // The longer side is at least half the two sides' time: the shortest
      // set of the most music, and two leaders less a gap each.
      floors.push_back({most, -shortest_longer_, 1});
      for (std::int64_t step = 0; shortest_longer_ + step <= longest_side; step = 2 * step + 1) {
        floors.push_back({most, -(shortest_longer_ + step), 0});
      }
    } else {
      floors.push_back({most, longest_side, 0});
    }
    floors.push_back({most, kAny, kAny});
    for (std::int64_t step = 1; most - step > 0; step = 2 * step + 1) floors.push_back({most - step, kAny, kAny});
    floors.push_back({kAny, kAny, kAny});
    return floors;
  }

  // The most music side two can hold within the rounded seconds `longest`
  // (an empty side two is always within).
  std::int64_t MostOnTwoWithin(std::int64_t longest) {
    if (const auto known = two_within_.find(longest); known != two_within_.end()) return known->second;
    const std::int64_t room = std::min(room_two_, HighestTotalRoundingTo(longest) - offset_ - two_.length);
    std::int64_t music = kAny;
    if (room >= 0) {
      music = MostMusicWithin(free_, room, gap_, kSetUpBudget, scratch_) + two_.music;
    } else if (two_.count == 0) {
      music = 0;
    }
    two_within_.emplace(longest, music);
    return music;
  }

  // Whether no set of side one below the node (rows 0..undecided-1 still
  // open) can give a plan that passes the threshold.
  bool Pruned(int undecided, const Node& node) {
    const Rows& forced = one_before_[static_cast<std::size_t>(undecided)];
    const std::int64_t base = node.one.length + forced.length;
    if (base > room_) return true;
    const std::int64_t least_music = threshold_[0];
    if (node.most_music < least_music) return true;
    // The music side one must hold, beside what side two can; its length
    // is that music and a gap a row.
    std::int64_t least_one = least_music - most_on_two_;
    std::int64_t low = std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t high = room_;
    if (node.most_music == least_music && threshold_[1] > kAny) {
      if (!balance_) {
        low = LowestTotalRoundingTo(threshold_[1] + (strict_ ? 1 : 0)) - offset_;
      } else {
        const std::int64_t longer = -threshold_[1] - (strict_ && threshold_[2] == 1 ? 1 : 0);
        // Two sides of the most music take at least the shortest such set.
        if (least_music == most_music_ && longer < shortest_longer_) return true;
        high = std::min(high, HighestTotalRoundingTo(longer) - offset_);
        least_one = least_music - MostOnTwoWithin(longer);
      }
    }
    low = std::max(low, least_one + gap_ * std::max(1, node.one.count + forced.count));
    if (low > high) return true;
    const int open = free_before_[static_cast<std::size_t>(undecided)];
    if (!reach_->Any(open, low - base, high - base)) return true;
    // With gaps the rows still to come count too: the most music they can
    // add within the length side one may still take.
    return music_bound_ && music_bound_->Most(open, low - base, high - base) < least_one - node.one.music - forced.music;
  }

  // The music a plan below can record at most, now that side one holds the
  // node's rows: the rows not on it within what room both sides have left.
  std::int64_t MostMusicBelow(int undecided, const Node& node) {
    const Rows& forced = one_before_[static_cast<std::size_t>(undecided)];
    pool_.clear();
    for (std::size_t i = 0; i < free_.size(); ++i) {
      if (!node.one.set.Has(free_rows_[i])) pool_.push_back(free_[i]);
    }
    const std::int64_t room = room_ - node.one.length - forced.length + room_two_;
    const std::int64_t music = MostMusicWithin(pool_, room, gap_, kStepBudget, scratch_);
    return music + node.one.music + forced.music + two_.music;
  }

  void Descend(int undecided, const Node& node) {
    if (undecided == 0) {
      if (node.one.count > 0) Look(node.one);
      return;
    }
    if (Tick()) return;
    const int row = undecided - 1;
    const Side pin = pin_[static_cast<std::size_t>(row)];
    if (pin != Side::kOne && !Pruned(row, node)) Descend(row, node);
    if (pin == Side::kTwo || stopped_) return;
    Node with = node;
    with.one.Add(row, length_[static_cast<std::size_t>(row)], music_[static_cast<std::size_t>(row)]);
    // Until the first plan is looked at, the search dives down the first
    // sets that can still reach the floor, which most often holds the
    // answer: the bound pays off only where the search goes back up.
    if (pin == Side::kNone && looked_) with.most_music = std::min(node.most_music, MostMusicBelow(row, with));
    if (!Pruned(row, with)) Descend(row, with);
  }

  // The key of side one `one` with the best completion on side two.
  Key Evaluate(const Rows& one) {
    pool_.clear();
    for (std::size_t i = 0; i < free_.size(); ++i) {
      if (!one.set.Has(free_rows_[i])) pool_.push_back(free_[i]);
    }
    MusicChoice two;
    MostMusic(pool_, room_two_, gap_, scratch_, two);
    const int two_count = two_.count + two.rows;
    return KeyOf(one.music + two_.music + two.music, Rounded(one.length, one.count),
                 Rounded(two_.length + two.length, two_count));
  }

  void Look(const Rows& one) {
    looked_ = true;
    Consider(Evaluate(one), one.set);
    CheckLimits();
  }

  void Consider(const Key& key, WideNumber one) {
    if (!seen_ || key > seen_->key) seen_ = Plan{key, one};
    if (found_ ? key > threshold_ : key >= threshold_) {
      best_ = {key, one};
      threshold_ = key;
      found_ = strict_ = true;
    }
  }

  bool Tick() {
    if (++nodes_ % kNodesPerCheck == 0) CheckLimits();
    return stopped_;
  }

  void CheckLimits() {
    const auto now = Clock::now();
    if (now >= deadline_) stopped_ = true;
    if (limits_.stop && now - last_poll_ >= kPollEvery) {
      last_poll_ = now;
      if (limits_.stop()) stopped_ = cancelled_ = true;
    }
  }

  // Side two's first set for the plan: its pins and the first set of the
  // rest with the plan's music and side two's seconds as the key has them.
  WideNumber SideTwo(const Plan& plan) {
    Rows one;
    pool_.clear();
    std::vector<int> pool_rows;
    for (int r = 0; r < rows_; ++r) {
      if (plan.one.Has(r)) {
        one.Add(r, length_[static_cast<std::size_t>(r)], music_[static_cast<std::size_t>(r)]);
      } else if (pin_[static_cast<std::size_t>(r)] == Side::kNone) {
        pool_.push_back({length_[static_cast<std::size_t>(r)], music_[static_cast<std::size_t>(r)]});
        pool_rows.push_back(r);
      }
    }
    std::int64_t least = 0;
    std::int64_t most = std::numeric_limits<std::int64_t>::max() / 200;
    if (balance_) {
      // Side one the longer: side two no longer; otherwise side two the longer side.
      most = -plan.key[1];
      least = plan.key[2] == 1 ? 0 : most;
    }
    auto valid = [&](std::int64_t length, int count) {
      const std::int64_t seconds = Rounded(two_.length + length, two_.count + count);
      return seconds >= least && seconds <= most;
    };
    const std::int64_t low = LowestTotalRoundingTo(least) - offset_ - two_.length;
    const std::int64_t high = std::min(room_two_, HighestTotalRoundingTo(most) - offset_ - two_.length);
    const WideNumber rest = FirstWithMusic(pool_, plan.key[0] - one.music - two_.music, gap_, low, high, valid);
    WideNumber two = two_.set;
    for (std::size_t i = 0; i < pool_rows.size(); ++i) {
      if (rest.Has(static_cast<int>(i))) two.Set(pool_rows[i]);
    }
    return two;
  }

  // The problem
  int rows_;
  std::int64_t gap_;
  std::int64_t offset_;    // what a side takes beyond its lengths: the leader less one gap
  std::int64_t room_;      // the longest lengths that fit a side
  std::int64_t room_two_;  // what side two's pins leave of it
  bool balance_;
  std::vector<std::int64_t> length_;  // by row
  std::vector<std::int64_t> music_;
  std::vector<Side> pin_;
  std::vector<MusicRow> free_;  // the rows no pin holds, in order, and their rows
  std::vector<int> free_rows_;
  std::vector<std::int64_t> free_lengths_;
  std::vector<int> free_before_;   // by row r: how many of rows 0..r-1 are free
  std::vector<Rows> one_before_;   // by row r: side one's pins among rows 0..r-1
  Rows two_;                       // side two's pins

  // Bounds
  std::int64_t most_music_ = 0;   // no plan records more
  std::int64_t most_on_two_ = 0;  // no side two holds more
  std::int64_t shortest_most_ = 0;  // no plan of that music is shorter, its gaps included
  std::int64_t shortest_longer_ = 0;  // nor its longer side, in rounded seconds
  std::map<std::int64_t, std::int64_t> two_within_;
  std::unique_ptr<PrefixReach> reach_;  // side one's lengths the open rows can still add
  std::unique_ptr<PrefixMusicBound> music_bound_;  // and their music, where gaps make it differ
  std::vector<std::uint64_t> reach_storage_;

  // The search
  Key threshold_{};
  bool strict_ = false;
  bool found_ = false;
  bool looked_ = false;  // at a plan in this search
  Plan best_;
  std::optional<Plan> seen_;  // the best plan looked at, for when the time runs out
  std::vector<MusicRow> pool_;
  MusicScratch scratch_;

  // Limits
  const PlanLimits& limits_;
  Clock::time_point deadline_;
  Clock::time_point last_poll_{};
  std::int64_t nodes_ = 0;
  bool stopped_ = false;
  bool cancelled_ = false;
};

}  // namespace

SidesPlan PlanTwoSides(const std::vector<std::int64_t>& lengths, const std::vector<Side>& pins,
                       std::int64_t longest_fit, const TapeModel& tape, bool balance, const PlanLimits& limits) {
  return TwoSides(lengths, pins, longest_fit, tape, balance, limits).Solve();
}

}  // namespace dubsort
