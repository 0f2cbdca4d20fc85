#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dubsort {

// The bytes of the file being read from `offset` on: `count` of them, fewer
// at its end (or where it cannot be read, which its caller notes).
using ReadBytesAt = std::function<std::string(std::int64_t offset, std::size_t count)>;

// What an audio file's header states exactly, without decoding: the rate
// and, where the header counts them, the sample frames a full decode gives.
struct AudioHeader {
  std::int64_t rate = 0;               // sample frames per second
  std::optional<std::int64_t> frames;  // none where only a full decode can count them
  // A count the header states but the file does not bear out (a FLAC whose
  // last frame ends before STREAMINFO's total): a decode that gives fewer is
  // of a file cut short. 0 for none.
  std::int64_t stated_frames = 0;
  bool tags_read = false;              // `title` and `artist` are all the file's tags give
  std::string title, artist;           // UTF-8; empty when the tags give none
};

// The readers of the headers that state a length exactly. Each reads the
// file of `size` bytes through `read` and gives nothing when the file is
// not one it can measure exactly (another layout, a compressed encoding, a
// damaged header): the file's decoder then decides. Every size and offset a
// file declares is checked against what the file holds before it is used.
//
// WAV: the data chunk's size over the block size, for PCM, float, A-law and
// mu-law (also in WAVE_FORMAT_EXTENSIBLE). A data chunk that runs past the
// end of the file, or one written to a pipe (size 0xFFFFFFFF), ends where
// the file ends, as decoders read it. Tags from LIST/INFO (INAM, IART); in a
// file with an ID3 chunk they are not all (`tags_read` false): a tag
// reader's win where they name the track.
std::optional<AudioHeader> ReadWavHeader(const ReadBytesAt& read, std::int64_t size);

// AIFF and AIFF-C (uncompressed, or A-law and mu-law): the COMM chunk's
// frame count, no more than the SSND chunk holds. Tags from NAME and AUTH,
// not all of them in a file with an ID3 chunk, as for WAV.
std::optional<AudioHeader> ReadAiffHeader(const ReadBytesAt& read, std::int64_t size);

// FLAC (after any ID3v2 tags): STREAMINFO's rate and total, none where the
// total is 0 (unknown, as an encoder writing to a pipe leaves it). Tags
// from VORBIS_COMMENT.
std::optional<AudioHeader> ReadFlacHeader(const ReadBytesAt& read, std::int64_t size);

// Ogg Vorbis, Opus and FLAC in Ogg: the granule position of the stream's
// last page, which counts the samples decoded; for Opus, less its pre-skip
// and at Opus's 48 kHz. Tags from the comment header. A chained file (its
// last page of another stream) is left to a decoder.
std::optional<AudioHeader> ReadOggHeader(const ReadBytesAt& read, std::int64_t size);

}  // namespace dubsort
