#include "optimise/time_arithmetic.h"

namespace dubsort {

void NormaliseTotal(Program&) {}  // placeholder
void ComputeSideOneSeconds(Program&) {}
bool MarkedTracksFit(const ProgramState&) { return true; }

}  // namespace dubsort
