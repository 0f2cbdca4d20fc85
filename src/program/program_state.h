#pragma once

// The state of a run, field for field as the DOS program kept it. The fields
// typed float keep its single-precision arithmetic on purpose: the running
// totals, the tape length and the shortfall compare as the original compared
// them (a tape of 22.5 minutes, a shortfall of 999999 s that never wins), and
// the screens print them through the same number text, so a change of type
// would change what a user sees. The int16/int32 fields keep its integer
// widths for the same reason.
//
// The program's own texts are the original's, misspellings included
// ("seperated", "embarass"): users and their scripts know them, so they stay,
// and the screen tests pin them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dubsort {

// A running time as minutes, seconds and hundredths of a second, summed
// component by component without carrying.
struct TimeTriple {
  float minutes = 0;
  float seconds = 0;
  float hundredths = 0;
};

// Indices 0..99 by CD track number; entry 0 is never used.
using TrackArray = std::array<std::int16_t, 100>;

// One row of the work table: columns 1 minutes, 2 seconds, 3 hundredths,
// 4 CD track number; column 0 is never used.
using WorkRow = std::array<float, 5>;
// The columns of a WorkRow, by name.
inline constexpr std::size_t kRowMinutes = 1;
inline constexpr std::size_t kRowSeconds = 2;
inline constexpr std::size_t kRowHundredths = 3;
inline constexpr std::size_t kRowTrackNumber = 4;

// The two fields RunProgram sets before anything else. The bar is the
// progress indicator unless the command line or the tape answer picks
// another; the search takes a combination only when it leaves less than
// BestShortfall, so a side short of the tape by 999999 s or more never wins.
inline constexpr float kDefaultProgressMode = 2;
inline constexpr float kStartBestShortfall = 999999;

// All data of a run. Every step reads and writes these fields by name; nothing
// is passed between steps in any other way. Numbers start at 0 and texts empty;
// RunProgram then sets ProgressMode and BestShortfall. Arrays that are empty
// here do not exist yet: the main flow creates each once, at its point.
struct ProgramState {
  // Settings
  std::string DriveLetter;  // at most one character after start-up; "0" = no CD drive
  float TapeMinutes = 0;    // minutes per tape side; 0 = not given yet
  float ProgressMode = 0;   // 0 none, 1 percent, 2 bar, 3 one digit per marked track

  // Track acquisition
  std::int16_t TrackCount = 0;  // tracks of the CD, 1..TrackCount valid; at most 99, from the limit check on at most 30
  float FilesRead = 0;          // track files read successfully so far
  float ReadFailureCode = 0;    // code of the failure the trap took; 0 for none

  // TrackTable: per-track lengths and marks
  TrackArray TrackMinutes{};     // whole minutes
  TrackArray TrackSeconds{};     // seconds
  TrackArray TrackHundredths{};  // sub-second part in hundredths
  TrackArray TrackPlay{};        // 1 = marked for recording

  // Working values of the reader, the entry and the selection screen
  float CurrentMinutes = 0;
  float CurrentSeconds = 0;
  std::int16_t CurrentFrames = 0;

  // Selection
  std::vector<std::string> ListLines;  // display row per track, 0..TrackCount+1
  std::int16_t SelectedCount = 0;      // n: marked tracks = filled WorkTable rows
  std::vector<WorkRow> WorkTable;      // rows 0..99; row r (1..n) is the r-th marked track

  // Time accumulation
  TimeTriple RunningTotal;          // component-wise sum of track times
  std::int16_t NormalSeconds = 0;   // seconds 0..59 of the normalised total
  float NormalHundredths = 0;       // hundredths 0..99 of the normalised total
  float HundredthsCarry = 0;        // seconds carried out of the hundredths
  float SecondsCarry = 0;           // minutes carried out of the seconds

  // Search
  float TapeSeconds = 0;                  // TapeMinutes x 60
  std::int32_t SideOneSeconds = 0;        // RunningTotal in whole seconds, rounded
  std::vector<std::int16_t> SideOneFlags; // 0..n; entry r: 1 = row r on side one
  std::int32_t Combination = 0;           // combination being tried; afterwards the winner
  std::int32_t CombinationCount = 0;      // 2 to the power n
  float BestShortfall = 0;                // smallest TapeSeconds - SideOneSeconds accepted
  std::int32_t BestCombination = 0;       // the combination that gave BestShortfall
  float RowIndex = 0;                     // row counter of the search's and report's loops
  float Percent = 0;                      // last percent of combinations tried
  float PreviousPercent = 0;              // percent shown before the current one
  std::int16_t BarCells = 0;              // bar length in cells, 0..70
  float PreviousBarCells = 0;             // bar length before the current call
};

}  // namespace dubsort
