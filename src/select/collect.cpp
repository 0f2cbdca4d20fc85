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
    row[1] = s.TrackMinutes[i];
    row[2] = s.TrackSeconds[i];
    row[3] = s.TrackHundredths[i];
    row[4] = static_cast<float>(i);
    AddToTotal(s.RunningTotal, s.TrackMinutes[i], s.TrackSeconds[i], s.TrackHundredths[i]);
  }
}

}  // namespace dubsort
