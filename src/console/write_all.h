#pragma once

#include <string_view>

namespace dubsort {

// Writes all of `bytes` to `fd`, going on after interruptions and partial
// writes; false, with errno saying why, when the descriptor fails for good.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace dubsort
