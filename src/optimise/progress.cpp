#include "optimise/progress.h"

namespace dubsort {

void ShowPercentProgress(Program&) {}  // placeholder
void ShowBarProgress(Program&) {}
void ShowTrackProgress(Program&) {}

}  // namespace dubsort
