#pragma once

#include <memory>

#include "console/front_end.h"

namespace dubsort {

// The front end for this process, chosen once at start-up: the terminal one
// when standard input is a terminal, the batch one otherwise. Returns nothing
// (after writing a message to standard error) when the terminal cannot be
// used, for instance because it is smaller than 80x24.
std::unique_ptr<FrontEnd> OpenHostFrontEnd();

}  // namespace dubsort
