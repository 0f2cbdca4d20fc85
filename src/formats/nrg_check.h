#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "program/failures.h"

namespace dubsort {

// A Nero image's chunk list lies within this many bytes of its end.
inline constexpr std::size_t kNrgTailBytes = 4096;

// Checks the structure of a Nero (.nrg) image before any library sees it,
// from its size and its last min(size, kNrgTailBytes) bytes: a footer of
// version 1 ("NERO" and a 32-bit offset) or 2 ("NER5" and a 64-bit one)
// pointing into the tail; chunks from there, each with its length inside
// the file and before the footer, up to an "END!" chunk; one track list
// (CUES, CUEX, ETNF or ETN2) with 1..99 tracks whose entries are whole,
// increasing and inside the file, before any DAOI/DAOX chunk, which must
// describe at least those tracks; SINF and MTYP of 4 bytes, CD-Text in
// whole packs, no chunk twice. Refuses with 72 and what is wrong an image
// that may not be opened.
Refusal CheckNrgStructure(std::int64_t file_size, std::string_view tail);

}  // namespace dubsort
