#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "program/wide_number.h"

// Sets of rows measured two ways, for planning both sides: a row's length on
// the tape includes one gap, so a set of k rows is as long as its music plus
// k gaps. The most music within a length is then not the longest set, and
// the tables here count rows as well as sum lengths: for each total length,
// the fewest (or the most) rows of a set that reaches it, as one byte.
//
// A set with the most music within a length has the fewest rows for its
// own length (more rows of the same length would hold less music), and the
// rows it leaves out the most rows for theirs. Each question below is worked
// on the sets themselves or on the rows they leave out, whichever makes the
// smaller tables: near a full side the rows left out are few.

namespace dubsort {

struct MusicRow {
  std::int64_t length = 0;  // hundredths, one gap included
  std::int64_t music = 0;   // hundredths, the track alone: length less the gap
};

// Above any count of rows (at most 99): no set reaches the total.
inline constexpr std::uint8_t kNoSet = 200;

struct MusicChoice {
  std::int64_t music = 0;
  std::int64_t length = 0;
  int rows = 0;
};

// Scratch of the functions below, grown when needed and reused.
struct MusicScratch {
  std::vector<std::uint8_t> table;
  std::vector<std::uint8_t> spare;
  std::vector<MusicRow> rows;
};

// Of the sets of `rows` no longer than `room` (the empty set included), one
// with the most music and, of those, the shortest; `gap` is what each row's
// length has beyond its music. False when room is below 0, or when the
// tables would fill more than `budget` cells.
bool MostMusic(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap, MusicScratch& scratch,
               MusicChoice& best, std::int64_t budget = std::numeric_limits<std::int64_t>::max());

// The most music that lengths alone allow within `room`: c rows take c
// gaps and hold no more than the c rows of the most music.
std::int64_t MusicBound(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap);

// Only that most music, or beyond `budget` table cells a bound from the
// lengths and the longest row's music alone; -1 when room is below 0.
std::int64_t MostMusicWithin(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap,
                             std::int64_t budget, MusicScratch& scratch);

// For each prefix of the rows (the first j, j = 0..count) and each block of
// lengths up to `limit`, the fewest rows of a set of those rows whose length
// falls in the block: a bound on such a set's music, the block's last length
// less a gap a row, that is never below it and at most a block's width
// above. Small (a byte a block), and made in one pass over the tables.
class PrefixMusicBound {
 public:
  PrefixMusicBound(const std::vector<MusicRow>& rows, std::int64_t limit, std::int64_t gap);

  // No less than the most music of a set of the first j rows with a length
  // in low..high; below 0 when there is none.
  std::int64_t Most(int j, std::int64_t low, std::int64_t high) const;

 private:
  std::int64_t gap_;
  std::int64_t blocks_;  // a prefix's
  std::vector<std::uint8_t> fewest_;  // by prefix, then block
};

// The first set of `rows` (the lowest number, row i being bit i) whose music
// is `music`, the most any set no longer than `high` holds, and that
// `valid(length, rows)` accepts: a non-empty set is only asked about when
// its length is within low..high, the empty set always. From the last row
// down, each row is left out where the rows before it can still make such
// a set. Such a set must exist.
WideNumber FirstWithMusic(const std::vector<MusicRow>& rows, std::int64_t music, std::int64_t gap, std::int64_t low,
                          std::int64_t high, const std::function<bool(std::int64_t, int)>& valid);

}  // namespace dubsort
