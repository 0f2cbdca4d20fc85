#include "select/select.h"

namespace dubsort {

void SelectTracks(Program&) {}  // placeholder

}  // namespace dubsort
