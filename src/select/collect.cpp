#include "select/select.h"

#include "program/time_arithmetic.h"

namespace dubsort {

void CollectSelectedTracks(Program& program) {
  ProgramState& s = program.state;
  s.RunningTotal = TimeTriple{};
  for (int i = 1; i <= s.TrackCount; ++i) {
    if (s.TrackPlay[i] != 1) continue;
    ++s.SelectedCount;
    WorkRow& row = s.WorkTable[s.SelectedCount];
    row[kRowMinutes] = s.TrackMinutes[i];
    row[kRowSeconds] = s.TrackSeconds[i];
    row[kRowHundredths] = s.TrackHundredths[i];
    row[kRowTrackNumber] = static_cast<float>(i);
    AddToTotal(s.RunningTotal, s.TrackMinutes[i], s.TrackSeconds[i], s.TrackHundredths[i]);
  }
}

}  // namespace dubsort
