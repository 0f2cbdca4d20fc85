#include "optimise/music_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>

namespace dubsort {
namespace {

// Enumerating the sets beats a table up to this many rows, or while 2^rows
// stays below the table's cells.
constexpr int kEnumeratedRows = 14;

// The tables are filled a block of cells at a time, the block copied in and
// out, which lets the compiler keep a block in one vector register: the
// inner loops below run over a fixed number of cells that alias nothing.
constexpr std::size_t kBlock = 16;

// Prefix k+1's table from prefix k's: each total with and without the row.
template <typename Cell>
void Extend(const std::uint8_t* from, std::int64_t size, std::int64_t length, std::uint8_t* to, Cell cell) {
  const auto end = static_cast<std::size_t>(size);
  const auto shift = static_cast<std::size_t>(std::min(length, size));
  std::copy(from, from + shift, to);
  std::size_t t = shift;
  for (; t + kBlock <= end; t += kBlock) {
    std::array<std::uint8_t, kBlock> without;
    std::array<std::uint8_t, kBlock> with;
    std::memcpy(without.data(), from + t, kBlock);
    std::memcpy(with.data(), from + t - shift, kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) without[i] = cell(without[i], with[i]);
    std::memcpy(to + t, without.data(), kBlock);
  }
  for (; t < end; ++t) to[t] = cell(from[t], from[t - shift]);
}

void ExtendTable(bool fewest, const std::uint8_t* from, std::int64_t size, std::int64_t length, std::uint8_t* to) {
  if (fewest) {
    // Unreached totals stay kNoSet, since kNoSet + 1 never wins.
    Extend(from, size, length, to, [](std::uint8_t without, std::uint8_t with) {
      return std::min<std::uint8_t>(without, static_cast<std::uint8_t>(with + 1));
    });
  } else {
    // An unreached total on either side takes the other.
    Extend(from, size, length, to, [](std::uint8_t without, std::uint8_t with) {
      const std::uint8_t more = with == kNoSet ? kNoSet : static_cast<std::uint8_t>(with + 1);
      return without == kNoSet ? more : more == kNoSet ? without : std::max(without, more);
    });
  }
}

// The table of all `rows` for totals 0..limit: the fewest or the most rows
// of a set of each total.
void FillTable(const std::vector<MusicRow>& rows, std::int64_t limit, bool fewest, MusicScratch& scratch) {
  const std::int64_t size = limit + 1;
  scratch.table.assign(static_cast<std::size_t>(size), kNoSet);
  scratch.spare.resize(static_cast<std::size_t>(size));
  scratch.table[0] = 0;
  for (const MusicRow& row : rows) {
    if (row.length > limit) continue;
    ExtendTable(fewest, scratch.table.data(), size, row.length, scratch.spare.data());
    scratch.table.swap(scratch.spare);
  }
}

// The tables of the first j rows, j = 0..count, each for totals 0..limit,
// read from the last prefix down. Every `stride`-th table is kept; the
// others are made again from the one kept below them when first asked for,
// together with the rest of their stretch.
class PrefixTables {
 public:
  PrefixTables(const std::vector<MusicRow>& rows, std::int64_t limit, bool fewest)
      : rows_(rows), size_(limit + 1), fewest_(fewest),
        stride_(std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(rows.size() + 1)))))) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(size_), kNoSet);
    table[0] = 0;
    std::vector<std::uint8_t> next(table.size());
    for (std::size_t j = 0; j <= rows.size(); ++j) {
      if (j % static_cast<std::size_t>(stride_) == 0) kept_.push_back(table);
      if (j == rows.size()) break;
      ExtendTable(fewest_, table.data(), size_, rows[j].length, next.data());
      table.swap(next);
    }
    stretch_.assign(static_cast<std::size_t>(stride_), std::vector<std::uint8_t>(static_cast<std::size_t>(size_)));
  }

  // Table j; asking for it may remake the tables of its stretch.
  const std::uint8_t* Table(int j) {
    const int first = j / stride_ * stride_;
    if (j == first) return kept_[static_cast<std::size_t>(first / stride_)].data();
    if (stretch_first_ != first) {
      const std::uint8_t* from = kept_[static_cast<std::size_t>(first / stride_)].data();
      for (int i = 1; i < stride_ && first + i <= static_cast<int>(rows_.size()); ++i) {
        ExtendTable(fewest_, from, size_, rows_[static_cast<std::size_t>(first + i - 1)].length,
                    stretch_[static_cast<std::size_t>(i)].data());
        from = stretch_[static_cast<std::size_t>(i)].data();
      }
      stretch_first_ = first;
    }
    return stretch_[static_cast<std::size_t>(j - first)].data();
  }

 private:
  const std::vector<MusicRow>& rows_;
  std::int64_t size_;
  bool fewest_;
  int stride_;
  std::vector<std::vector<std::uint8_t>> kept_;     // tables 0, stride, 2 x stride, ...
  std::vector<std::vector<std::uint8_t>> stretch_;  // the tables of the stretch last made
  int stretch_first_ = -1;
};

struct Totals {
  explicit Totals(const std::vector<MusicRow>& rows) {
    for (const MusicRow& row : rows) {
      length += row.length;
      music += row.music;
      longest = std::max(longest, row.length);
      if (row.music == 0) length_without_music += row.length;
    }
  }
  std::int64_t length = 0;
  std::int64_t music = 0;
  std::int64_t longest = 0;
  std::int64_t length_without_music = 0;  // of the rows of no music
};

bool Enumerable(std::size_t rows, std::int64_t cells) {
  return rows <= kEnumeratedRows || (rows < 62 && (std::int64_t{1} << rows) < cells);
}

// Every set in Gray-code order, each step adding or taking out one row.
void EnumerateMostMusic(const std::vector<MusicRow>& rows, std::int64_t room, MusicChoice& best) {
  MusicChoice set;
  std::vector<bool> in(rows.size());
  for (std::uint64_t step = 1; step < (std::uint64_t{1} << rows.size()); ++step) {
    const auto row = static_cast<std::size_t>(std::countr_zero(step));
    const int sign = in[row] ? -1 : 1;
    in[row] = !in[row];
    set.length += sign * rows[row].length;
    set.music += sign * rows[row].music;
    set.rows += sign;
    if (set.length <= room && (set.music > best.music || (set.music == best.music && set.length < best.length))) {
      best = set;
    }
  }
}

// The rows left out of the best set are at least `need` long, hold the least
// music, and of those are the longest. One longer than need + the longest
// row would have a row with music to give back and still be long enough,
// so only a set of rows without music can be longer.
std::int64_t LeftOutLimit(const Totals& totals, std::int64_t need) {
  return std::max(need + totals.longest - 1, totals.length_without_music);
}

void LeftOutMostMusic(const std::vector<MusicRow>& rows, const Totals& totals, std::int64_t room, std::int64_t gap,
                      MusicScratch& scratch, MusicChoice& best) {
  const std::int64_t need = std::max<std::int64_t>(0, totals.length - room);
  const std::int64_t limit = LeftOutLimit(totals, need);
  FillTable(rows, limit, false, scratch);
  std::int64_t least = totals.music + 1;
  std::int64_t longest = -1;
  // A total holds at least its length less a gap for each row: beyond the
  // least music found plus every row's gap, nothing holds as little.
  const std::int64_t all_gaps = gap * static_cast<std::int64_t>(rows.size());
  for (std::int64_t t = need; t <= limit && t - all_gaps <= least; ++t) {
    const std::uint8_t most = scratch.table[static_cast<std::size_t>(t)];
    if (most == kNoSet) continue;
    const std::int64_t music = t - gap * most;
    if (music < least || (music == least && t > longest)) {
      least = music;
      longest = t;
    }
  }
  const int left_out = scratch.table[static_cast<std::size_t>(longest)];
  best = {totals.music - least, totals.length - longest, static_cast<int>(rows.size()) - left_out};
}

// The most music, or false when the tables would pass `budget` cells.
bool Solve(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap, std::int64_t budget,
           MusicScratch& scratch, MusicChoice& best) {
  best = {};
  const Totals totals(rows);
  const auto count = static_cast<std::int64_t>(rows.size());
  const std::int64_t need = std::max<std::int64_t>(0, totals.length - room);
  const std::int64_t direct = count * (room + 1);
  const std::int64_t left_out = count * (LeftOutLimit(totals, need) + 1);
  if (Enumerable(rows.size(), std::min(direct, left_out))) {
    scratch.rows.clear();
    for (const MusicRow& row : rows) {
      if (row.length <= room) scratch.rows.push_back(row);
    }
    EnumerateMostMusic(scratch.rows, room, best);
    return true;
  }
  if (std::min(direct, left_out) > budget) return false;
  if (left_out < direct) {
    LeftOutMostMusic(rows, totals, room, gap, scratch, best);
    return true;
  }
  FillTable(rows, room, true, scratch);
  // From the longest total down: a total holds no more music than its
  // length, so below the best music found there is nothing better.
  for (std::int64_t t = room; t >= best.music; --t) {
    const std::uint8_t fewest = scratch.table[static_cast<std::size_t>(t)];
    if (fewest == kNoSet) continue;
    const std::int64_t music = t - gap * fewest;
    if (music >= best.music) best = {music, t, fewest};
  }
  return true;
}

// The bound's blocks: as wide as a 64-bit word of lengths.
constexpr std::int64_t kBoundBlock = 64;

// The fewest rows over one block of a table.
std::uint8_t BlockFewest(const std::uint8_t* table, std::size_t cells) {
  std::array<std::uint8_t, kBlock> fewest;
  fewest.fill(kNoSet);
  std::size_t t = 0;
  for (; t + kBlock <= cells; t += kBlock) {
    std::array<std::uint8_t, kBlock> cell;
    std::memcpy(cell.data(), table + t, kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) fewest[i] = std::min(fewest[i], cell[i]);
  }
  std::uint8_t least = *std::min_element(fewest.begin(), fewest.end());
  for (; t < cells; ++t) least = std::min(least, table[t]);
  return least;
}

}  // namespace

PrefixMusicBound::PrefixMusicBound(const std::vector<MusicRow>& rows, std::int64_t limit, std::int64_t gap)
    : gap_(gap), blocks_(limit / kBoundBlock + 1) {
  const std::int64_t size = limit + 1;
  std::vector<std::uint8_t> table(static_cast<std::size_t>(size), kNoSet);
  std::vector<std::uint8_t> next(table.size());
  table[0] = 0;
  fewest_.reserve(static_cast<std::size_t>(blocks_) * (rows.size() + 1));
  for (std::size_t j = 0;; ++j) {
    for (std::int64_t b = 0; b < blocks_; ++b) {
      const std::int64_t first = b * kBoundBlock;
      fewest_.push_back(BlockFewest(table.data() + first, static_cast<std::size_t>(std::min(kBoundBlock, size - first))));
    }
    if (j == rows.size()) break;
    ExtendTable(true, table.data(), size, rows[j].length, next.data());
    table.swap(next);
  }
}

std::int64_t PrefixMusicBound::Most(int j, std::int64_t low, std::int64_t high) const {
  low = std::max<std::int64_t>(low, 0);
  high = std::min(high, blocks_ * kBoundBlock - 1);
  const std::uint8_t* fewest = fewest_.data() + static_cast<std::ptrdiff_t>(j) * blocks_;
  std::int64_t most = -1;
  // From the longest block down: a block holds no more music than its last length.
  for (std::int64_t b = high / kBoundBlock; b >= low / kBoundBlock; --b) {
    const std::int64_t last = std::min(high, b * kBoundBlock + kBoundBlock - 1);
    if (last <= most) break;
    if (fewest[b] != kNoSet) most = std::max(most, last - gap_ * fewest[b]);
  }
  return most;
}

bool MostMusic(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap, MusicScratch& scratch,
               MusicChoice& best, std::int64_t budget) {
  return room >= 0 && Solve(rows, room, gap, budget, scratch, best);
}

std::int64_t MusicBound(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap) {
  std::vector<std::int64_t> music;
  for (const MusicRow& row : rows) music.push_back(row.music);
  std::sort(music.begin(), music.end(), std::greater<>());
  std::int64_t most = 0;
  std::int64_t top = 0;
  for (std::size_t c = 1; c <= music.size(); ++c) {
    top += music[c - 1];
    most = std::max(most, std::min(top, room - gap * static_cast<std::int64_t>(c)));
  }
  return most;
}

std::int64_t MostMusicWithin(const std::vector<MusicRow>& rows, std::int64_t room, std::int64_t gap,
                             std::int64_t budget, MusicScratch& scratch) {
  if (room < 0) return -1;
  MusicChoice best;
  if (Solve(rows, room, gap, budget, scratch, best)) return best.music;
  return MusicBound(rows, room, gap);
}

WideNumber FirstWithMusic(const std::vector<MusicRow>& rows, std::int64_t music, std::int64_t gap, std::int64_t low,
                          std::int64_t high, const std::function<bool(std::int64_t, int)>& valid) {
  const Totals totals(rows);
  const auto count = static_cast<int>(rows.size());
  low = std::max(low, music);  // a set is at least as long as its music
  WideNumber chosen;
  std::int64_t length = 0;  // of the rows chosen so far
  std::int64_t held = 0;    // their music
  int taken = 0;
  // A set of some music is never empty, so from there on the rows left out
  // can be worked with instead (their tables reach up to the rows' length
  // less the shortest set wanted), and the rows before a row make the rest
  // of the rows left out.
  if (music > 0 && totals.length - low < high) {
    PrefixTables tables(rows, totals.length - low, false);
    std::int64_t out_length = 0;
    std::int64_t out_music = 0;
    int out_count = 0;
    for (int j = count; j >= 1; --j) {
      const MusicRow& row = rows[static_cast<std::size_t>(j - 1)];
      // Can the row be left out too, with rows before it to make up the rest?
      const std::uint8_t* most = tables.Table(j - 1);
      const std::int64_t with_length = out_length + row.length;
      const std::int64_t with_music = out_music + row.music;
      // The rest left out holds the music that is left, and a gap a row.
      const std::int64_t rest_music = totals.music - music - with_music;
      bool can = false;
      for (std::int64_t t = std::max({std::int64_t{0}, totals.length - with_length - high, rest_music});
           t <= std::min(totals.length - with_length - low, rest_music + gap * (j - 1)) && !can; ++t) {
        const std::uint8_t rows_before = most[static_cast<std::size_t>(t)];
        if (rows_before == kNoSet || with_music + t - gap * rows_before != totals.music - music) continue;
        can = valid(totals.length - with_length - t, count - out_count - 1 - rows_before);
      }
      if (can) {
        out_length = with_length;
        out_music = with_music;
        ++out_count;
      } else {
        chosen.Set(j - 1);
      }
    }
    return chosen;
  }
  PrefixTables tables(rows, std::max(high, std::int64_t{0}), true);
  // Rows of length 0 (tracks of length 0 and no gap) make a set that is not
  // empty without lengthening it.
  std::vector<int> zero_rows_before(static_cast<std::size_t>(count) + 1);
  for (int j = 0; j < count; ++j) {
    zero_rows_before[static_cast<std::size_t>(j) + 1] = zero_rows_before[static_cast<std::size_t>(j)] + (rows[static_cast<std::size_t>(j)].length == 0 ? 1 : 0);
  }
  auto can_finish = [&](int before) {
    if (taken == 0 && held == music && valid(0, 0)) return true;  // the empty set
    const std::uint8_t* fewest = tables.Table(before);
    // The rows to add hold the music that is left, and a gap a row.
    const std::int64_t rest_music = music - held;
    const std::int64_t last = std::min(high - length, rest_music + gap * before);
    for (std::int64_t t = std::max({std::int64_t{0}, low - length, rest_music}); t <= last; ++t) {
      const std::uint8_t rows_before = fewest[static_cast<std::size_t>(t)];
      if (rows_before == kNoSet || held + t - gap * rows_before != music) continue;
      if (taken + rows_before > 0 && valid(length + t, taken + rows_before)) return true;
      if (taken + rows_before == 0 && zero_rows_before[static_cast<std::size_t>(before)] > 0 && valid(length, 1)) return true;
    }
    return false;
  };
  for (int j = count; j >= 1; --j) {
    if (can_finish(j - 1)) continue;
    const MusicRow& row = rows[static_cast<std::size_t>(j - 1)];
    chosen.Set(j - 1);
    length += row.length;
    held += row.music;
    ++taken;
  }
  return chosen;
}

}  // namespace dubsort
