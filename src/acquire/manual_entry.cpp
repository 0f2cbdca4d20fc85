#include "acquire/acquire.h"

namespace dubsort {

void ManualTrackEntry(Program&) {}  // placeholder

}  // namespace dubsort
