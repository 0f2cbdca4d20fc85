#include "optimise/progress.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/numbers.h"

namespace dubsort {
namespace {

constexpr int kRow = 20;
constexpr int kBarColumnOffset = 5;  // bar cell k stands in column k + 5: columns 6 to 75
constexpr char kBarCell[] = "\xB0";  // code page 437 light shade
constexpr auto kFullBar = [] {
  std::array<char, kBarWidth> bar{};
  bar.fill(kBarCell[0]);
  return bar;
}();

// Where the bar's "0%" and "100%" stand on either side of it, and its running
// percentage over the middle.
constexpr int kBarStartLabelColumn = 2;
constexpr int kBarEndLabelColumn = 77;
constexpr int kBarPercentColumn = 36;
// Mode 3's digit of WorkTable row r stands in column 3r.
constexpr int kDigitSpacing = 3;

// floor(combination / CombinationCount x scale); exact for up to 2^30
// combinations, since the division by a power of two is exact in a double,
// and beyond them worked in whole numbers.
double ShareAt(const Program& program, WideNumber combination, int scale) {
  const ProgramState& s = program.state;
  if (!Numbered(s)) return static_cast<double>(combination.Share(s.SelectedCount, static_cast<std::uint32_t>(scale)));
  if (s.CombinationCount <= 0) return 0;
  return std::floor(static_cast<double>(combination.Low()) / s.CombinationCount * scale);
}

double Share(const Program& program, int scale) { return ShareAt(program, TriedCombination(program), scale); }

constexpr WideNumber kOne{1};

// What PrintNumber and then "%" print for a percentage: a whole number 0..100
// in the console's number form (" 12 %"), without the general number
// formatting, which costs more than all the rest of a progress call.
void PrintPercent(Console& con, float percent) {
  if (!(percent >= 0 && percent <= kPercentScale)) {  // not from a search's own counters
    con.PrintNumber(percent, false);
    con.PrintText("%");
    return;
  }
  char text[8] = {' '};
  char* end = std::to_chars(text + 1, text + sizeof text, static_cast<int>(percent)).ptr;
  *end++ = ' ';
  *end++ = '%';
  con.PrintText(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// Whether the screen already shows `item` at row 20 from `column` on, in the
// current colours, so that printing it again would change nothing.
bool ItemShown(const Screen& screen, int column, std::string_view item) {
  if (column + static_cast<int>(item.size()) - 1 > Screen::kColumns) return false;
  for (std::size_t i = 0; i < item.size(); ++i) {
    const Cell shown = screen.at(kRow, column + static_cast<int>(i));
    const Cell wanted{static_cast<std::uint8_t>(item[i]), static_cast<std::uint8_t>(screen.foreground()),
                      static_cast<std::uint8_t>(screen.background())};
    if (shown != wanted) return false;
  }
  return true;
}

// The printed item of a flag. The flags are 0 or 1, which need no number
// formatting: this runs for every row of every combination tried one by one.
std::string FlagItem(std::int16_t flag) {
  if (flag == 0) return " 0 ";
  if (flag == 1) return " 1 ";
  return NumberItem(flag);
}

}  // namespace

WideNumber TriedCombination(const Program& program) {
  if (!Numbered(program.state)) return program.wide_combination;
  return WideNumber(static_cast<std::uint64_t>(std::max<std::int32_t>(program.state.Combination, 0)));
}

void SetTriedCombination(Program& program, WideNumber combination) {
  if (Numbered(program.state)) {
    program.state.Combination = static_cast<std::int32_t>(combination.Low());
  } else {
    program.wide_combination = combination;
  }
}

WideNumber CombinationsToTry(const Program& program) {
  const ProgramState& s = program.state;
  if (!Numbered(s)) return WideNumber::Power(s.SelectedCount);
  return WideNumber(static_cast<std::uint64_t>(std::max<std::int32_t>(s.CombinationCount, 0)));
}

WideNumber FirstCombinationReaching(const Program& program, int part, int scale) {
  const ProgramState& s = program.state;
  if (!Numbered(s)) return WideNumber::FirstReaching(static_cast<std::uint64_t>(part), s.SelectedCount, static_cast<std::uint32_t>(scale));
  return WideNumber(static_cast<std::uint64_t>((std::int64_t{part} * s.CombinationCount + scale - 1) / scale));
}

void ShowPercentProgress(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  s.Percent = static_cast<float>(Share(program, kPercentScale));
  if (s.Percent > s.PreviousPercent) {
    con.MoveCursor(kRow, 1);
    PrintPercent(con, s.Percent);
    s.PreviousPercent = s.Percent;
  }
}

void ShowBarProgress(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  if (TriedCombination(program) == kOne) {
    con.MoveCursor(kRow, kBarStartLabelColumn);
    con.PrintText("0%");
    con.MoveCursor(kRow, kBarEndLabelColumn);
    con.PrintText("100%");
  }
  s.PreviousPercent = s.Percent;
  s.Percent = static_cast<float>(Share(program, kPercentScale));
  s.PreviousBarCells = s.BarCells;
  s.BarCells = static_cast<std::int16_t>(Share(program, kBarWidth));
  // Only the cell at the new end of the bar: the ones before it are drawn, or
  // were skipped over for good when the bar grows by more than one cell.
  if (s.BarCells > s.PreviousBarCells) {
    con.MoveCursor(kRow, s.BarCells + kBarColumnOffset);
    con.PrintText(kBarCell);
  }
  if (s.Percent > s.PreviousPercent) {
    con.MoveCursor(kRow, kBarPercentColumn);
    PrintPercent(con, s.Percent);
  }
}

// Each percentage is printed at the same column and its text is never shorter
// than the one before, so of the percentages first..last would print only
// the last one shows, whatever was drawn before it.
void SkipPercentProgress(Program& program, WideNumber last) {
  ProgramState& s = program.state;
  Console& con = program.console;
  s.Percent = static_cast<float>(ShareAt(program, last, kPercentScale));
  if (s.Percent > s.PreviousPercent) {
    con.MoveCursor(kRow, 1);
    PrintPercent(con, s.Percent);
    s.PreviousPercent = s.Percent;
  }
}

// The calls first..last draw the labels (at combination 1), bar cells
// BarCells + 1 up to the last call's, each at its own column, and
// percentages at kBarPercentColumn, which lies within the bar. Of the percentages
// only the last one shows (see above), and of the cells those drawn after it
// show over it. So the cells up to the last percentage's combination are
// drawn as one run, then that percentage, then the cells after it.
void SkipBarProgress(Program& program, WideNumber first, WideNumber last) {
  ProgramState& s = program.state;
  Console& con = program.console;
  if (first == kOne) {
    con.MoveCursor(kRow, kBarStartLabelColumn);
    con.PrintText("0%");
    con.MoveCursor(kRow, kBarEndLabelColumn);
    con.PrintText("100%");
  }
  const auto percent = static_cast<float>(ShareAt(program, last, kPercentScale));
  const auto cells = static_cast<std::int16_t>(ShareAt(program, last, kBarWidth));
  auto draw_cells = [&](int from, int to) {
    if (from > to) return;
    con.MoveCursor(kRow, from + kBarColumnOffset);
    con.PrintText(std::string_view(kFullBar.data(), static_cast<std::size_t>(to - from + 1)));
  };
  int drawn = s.BarCells;
  if (percent > s.Percent) {
    const WideNumber printed_at =
        std::max(first, FirstCombinationReaching(program, static_cast<int>(percent), kPercentScale));
    const int cells_then = std::min<int>(cells, static_cast<int>(ShareAt(program, printed_at, kBarWidth)));
    draw_cells(drawn + 1, cells_then);
    drawn = std::max(drawn, cells_then);
    con.MoveCursor(kRow, kBarPercentColumn);
    PrintPercent(con, percent);
  }
  draw_cells(drawn + 1, cells);
  s.PreviousPercent = last > first ? static_cast<float>(ShareAt(program, last - kOne, kPercentScale)) : s.Percent;
  s.Percent = percent;
  s.PreviousBarCells = last > first ? static_cast<float>(ShareAt(program, last - kOne, kBarWidth)) : s.BarCells;
  s.BarCells = cells;
}

void ShowTrackProgress(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  if (s.TrackCount > kMostTracksForDigits) {
    if (TriedCombination(program) != kOne) return;
    con.PrintText("");
    con.PrintText("Can't use alternate display--Too many tracks.");
    ShowBarProgress(program);
    return;
  }
  // Every call shows all n digits, but the screen after a call differs from
  // the one before only in the digits that changed, so only those are written.
  bool wrote = false;
  for (int row = 1; row <= s.SelectedCount; ++row) {
    const std::int16_t flag = s.SideOneFlags[static_cast<std::size_t>(row)];
    if (ItemShown(con.screen(), kDigitSpacing * row, FlagItem(flag))) continue;
    con.MoveCursor(kRow, kDigitSpacing * row);
    con.PrintNumber(flag);
    wrote = true;
  }
  // Each digit ends its line, which leaves the cursor at the start of row 21.
  if (!wrote && s.SelectedCount > 0) con.MoveCursor(kRow + 1, 1);
}

}  // namespace dubsort
