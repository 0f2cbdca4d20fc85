#include "select/select.h"

namespace dubsort {

void CollectSelectedTracks(Program&) {}  // placeholder

}  // namespace dubsort
