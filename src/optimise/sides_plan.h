#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "program/program.h"

// Plans of both tape sides over the marked tracks' lengths, for the fill
// modes and the list order, with tracks pinned to a side, a leader and
// gaps. Pure: lengths in, sides out; the caller shows them.
//
// A side of k tracks takes leader + their lengths + gap x (k - 1), an empty
// side nothing. It fits when that time, rounded to whole seconds (halves to
// even), is below the side (the search's acceptance); an empty side fits.
// "Music" is the sum of the recorded tracks' lengths (no leader, no gaps). A
// side's set of rows is numbered as the search numbers combinations (row k
// is bit k - 1): of two sets, the lower number is the first.
//
// - Fill one: side one as the search fills it (the rounded seconds highest
//   below the side, the first such set; its start value 999999 of shortfall
//   included), side two every other track.
// - Fill both: each track on side one, side two or left out, each side
//   fitting, the most music; then side one the longest by its rounded
//   seconds, then the first side one, then the first side two.
// - Fill balance: of the plans of fill both's most music, the one whose
//   longer side (rounded seconds) is the shortest, then side one the longer
//   or equal where it can be, then the first side one, the first side two.
// - Order keep: side one holds rows 1..j, side two rows j+1..k. With fill
//   one, j the largest whose side one fits and k the last row ("rollover");
//   with both, j the largest whose side one fits and k the largest whose side
//   two fits, the rest left out; with balance, k the last row and j the
//   split whose rounded seconds differ the least (then side one the longer
//   or equal, then the smaller j), among the splits where both sides fit if
//   there is one ("even").
// - Pins: a pinned track is on its side in every mode; with order keep a
//   side-one pin at row p asks j >= p and a side-two pin at row q asks
//   j < q <= k. Pins that CheckPins refuses give some plan that need not
//   follow these rules.
//
// Fill one and order keep take microseconds. Fill both and balance search,
// and on hard tables with gaps may take long: the limits stop them.

namespace dubsort {

struct SidesRequest {
  std::vector<std::int64_t> lengths{};  // hundredths; row r (1..n) at index r - 1; rows past 99 are not planned
  std::vector<Side> pins{};             // by row like lengths (or empty: none); kNone leaves a row free
  float side_seconds = 0;               // one side's length, as TapeSeconds
  TapeModel tape{};
  Fill fill = Fill::kOne;
  Order order = Order::kAny;
};

enum class PlanEnd {
  kExact,      // the plan the rules pick, ties included
  kBestFound,  // the time ran out first: the best plan found by then
  kCancelled,  // the poll asked to stop: no plan
};

struct SidesPlan {
  std::vector<Side> sides;  // by row: kOne, kTwo, or kNone for a track left out
  PlanEnd end = PlanEnd::kExact;
};

struct PlanLimits {
  // Asked about once a millisecond while a plan is searched for; true stops
  // it (ESC). Empty: never stops.
  std::function<bool()> stop;
  // After this, the best plan found so far is given (kBestFound).
  std::chrono::steady_clock::duration time = std::chrono::seconds(2);
};

SidesPlan PlanSides(const SidesRequest& request, const PlanLimits& limits = {});

// Pins that cannot hold: the pinned tracks of a side (with order keep, the
// run of the list their pins force onto it) too long for it, or, with
// order keep, a side-two pin above a side-one pin.
struct PinTrouble {
  enum class Kind { kTooLong, kOutOfOrder };
  Kind kind = Kind::kTooLong;
  Side side = Side::kNone;   // kTooLong: the side that cannot hold its pins
  std::int64_t time = 0;     // kTooLong: hundredths they take, leader and gaps included
  std::int64_t longest = 0;  // kTooLong: the longest time in hundredths that fits a side
  int side_two_row = 0;      // kOutOfOrder: the side-two pin ...
  int side_one_row = 0;      // ... above this side-one pin

  std::int64_t Excess() const { return time - longest; }
};

// The first trouble, side one's before side two's; none when every pin holds.
std::optional<PinTrouble> CheckPins(const SidesRequest& request);

// The tapes one can buy, shortest first; a side is half the name's minutes.
struct TapePreset {
  std::string_view name;
  int minutes;
};
inline constexpr TapePreset kTapePresets[] = {{"C46", 46},  {"C60", 60},  {"C64", 64},   {"C70", 70},   {"C74", 74},
                                              {"C80", 80},  {"C90", 90},  {"C100", 100}, {"C110", 110}, {"C120", 120}};

// The shortest preset on whose two sides every track fits with the
// request's leader, gap, order and pins (its side and fill aside).
std::optional<TapePreset> ShortestTape(const SidesRequest& request);

}  // namespace dubsort
