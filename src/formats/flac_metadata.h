#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/audio_header.h"
#include "formats/disc_table.h"
#include "program/failures.h"

namespace dubsort {

// One track of a FLAC CUESHEET block. Offsets are in samples at the
// stream's own rate: the track's from the stream's start, its indices' from
// the track's.
struct FlacCueTrack {
  std::uint64_t offset = 0;
  int number = 0;  // 1..99, 170 for the lead-out
  bool audio = true;
  struct Index {
    int number = 0;
    std::uint64_t offset = 0;
  };
  std::vector<Index> indices = {};
};

// The metadata blocks of a FLAC stream that the program reads.
struct FlacMetadata {
  std::int64_t rate = 0;
  int channels = 0;
  int bits = 0;            // per sample
  int block_size = 0;      // STREAMINFO's largest; every frame's but the last in a fixed-block stream
  std::int64_t total = 0;  // STREAMINFO's count of sample frames; 0 where not given
  std::vector<std::string> comments;  // VORBIS_COMMENT's entries
  bool has_cue_sheet = false;
  std::vector<FlacCueTrack> cue_tracks;  // the CUESHEET block's, the lead-out last
};

// Reads the metadata blocks of the FLAC file of `size` bytes through `read`:
// "fLaC" (after any ID3v2 tags written before it), STREAMINFO first, then
// the blocks up to the one marked last. Blocks of other kinds (pictures,
// padding, seek tables) are stepped over unread. Nothing for a file that is
// no FLAC stream or whose blocks do not add up.
std::optional<FlacMetadata> ReadFlacMetadata(const ReadBytesAt& read, std::int64_t size);

// Where the stream ends by the last frame header in `tail` (the file's last
// bytes): the sample after that frame, from its frame or sample number and
// its block size. A header is one whose CRC-8 holds and whose rate,
// channels and sample size agree with STREAMINFO's; nothing where `tail`
// holds none. A file cut short ends before the total STREAMINFO gives.
std::optional<std::int64_t> FlacEndByLastFrame(std::string_view tail, const FlacMetadata& metadata);

// The table of contents that a CUESHEET block gives a stream of `total`
// sample frames at `rate`: each track from its INDEX 01, in CD frames (a
// part of a frame dropped), the lead-out at its offset (a part of a frame
// counted whole). Every bound is checked in samples at the stream's rate,
// in 64 bits. Refused (72, with the reason) when the block has no tracks,
// a track without INDEX 01, a track or lead-out past the stream's end, or a
// track longer than a disc can hold.
Refusal FlacCueSheetTable(const FlacMetadata& metadata, std::int64_t total, DiscTable& disc);

}  // namespace dubsort
