#pragma once

#include <cstdint>
#include <string_view>

#include "formats/disc_table.h"
#include "program/failures.h"

namespace dubsort {

// The table of contents of a CloneCD image from its .ccd: each [TRACK n]
// section's MODE= (0 for audio) and INDEX 1= (its start), the session of
// each track and each session's lead-out from the [Entry] sections (Point=n
// and Point=0xa2). `image_bytes` is the size of its .img (raw sectors);
// without a lead-out entry the .img's size gives the lead-out. Refuses (72,
// with the line and what is wrong) a file that is no .ccd, an [Entry]
// without its Point or of a session outside 1..99, a track without its
// start, an .img too short for the lead-out, or a table that cannot be right.
Refusal ReadCloneCd(std::string_view bytes, std::int64_t image_bytes, DiscTable& disc);

}  // namespace dubsort
