#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "formats/disc_table.h"
#include "program/failures.h"

namespace dubsort {

// Bytes in a raw CD sector, audio or data: one frame, 1/75 s of audio.
inline constexpr std::int64_t kRawSectorBytes = 2352;

// A second session's first track starts this many sectors after the first
// session's lead-out: the lead-out itself (90 s), the next lead-in (60 s)
// and the two-second pregap.
inline constexpr std::int32_t kSessionGapSectors = 11400;

// How an image names the bytes of one of its files.
enum class FileKind {
  kBinary,  // raw sectors (or raw samples): measured in bytes
  kAudio,   // an audio file with a header: measured by its decoder, in CD frames
};

// Measures the file `name` that an image names (relative to the image's
// folder): its size in bytes for kBinary, its length in CD frames for
// kAudio. Refuses a file that is missing with 75 and one that cannot be read
// as that kind with 72, the text naming the file ("album.wav: not found
// beside the sheet").
using FileMeasure = std::function<Refusal(const std::string& name, FileKind kind, std::int64_t& size)>;

// A measure's refusal of file `name` as the image's: a file that is missing
// or refuses to be read leaves the image unreadable, 72, not the 75 that
// would end the disc quietly; other codes (an I/O error, a lock) stand. A
// negative `size` is refused too. The text names the file.
Refusal ImageFileRefusal(Refusal measured, const std::string& name, std::int64_t size);

// Measures one file of an image, refused as ImageFileRefusal says.
Refusal MeasureImageFile(const FileMeasure& measure, const std::string& name, FileKind kind, std::int64_t& size);

// The CD frames a burned disc gives `samples` at `rate` per second: a part
// of a frame at the end is padded to a whole one. 0 for a rate of 0 or less.
std::int64_t AudioFrames(std::int64_t samples, std::int64_t rate);

// Gives every track of `disc`, whose numbers, sessions and starts are set,
// its length as a drive's table of contents does: up to the next track's
// start, the last up to the lead-out. The last track of a session other
// than the last ends at that session's lead-out: the one in
// session_lead_outs where known, else the next session's first start minus
// kSessionGapSectors. Refuses with 72 a table that cannot be right (no
// tracks, more than 99, numbers outside 1..99 or not increasing, sessions
// going back, a start before 0 or not after the one before, a track of no
// length), at the line of the track that is wrong where the source knows it.
Refusal FinishDiscTable(DiscTable& disc);

}  // namespace dubsort
