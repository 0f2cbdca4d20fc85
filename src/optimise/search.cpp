#include "optimise/search.h"

namespace dubsort {

void SearchSideOne(Program&) {}  // placeholder
void DecodeCombination(Program&) {}

}  // namespace dubsort
