#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/track_files.h"

namespace dubsort {

// One entry of a CD's table of contents. Positions are logical sectors from
// the start of the program area; a sector is one frame, 1/75 s of audio.
struct DiscTrack {
  int number = 0;            // 1..99
  bool audio = false;        // false for a data track
  std::int32_t start = 0;    // first sector
  std::int32_t length = 0;   // sectors up to the next track (or the lead-out)
  int session = 1;           // 1 for a single-session disc
  TrackDetails details = {};  // title and artist where the disc or image names them
  int line = 0;              // the line of the sheet that starts it, for a refusal; 0 for none
};

struct DiscTable {
  std::vector<DiscTrack> tracks;  // in disc order
  std::int32_t lead_out = 0;      // first sector after the last track
  // The lead-out of each session but the last, by session from 1, where the
  // source knows it (0 where it does not).
  std::vector<std::int32_t> session_lead_outs = {};
  // The audio of the program area from its first sector on, in order, where
  // the image's files hold it; empty where none does (a drive read through
  // its table of contents). A sheet's reader names each file as the sheet
  // does; the place that reads the sheet finds it and puts its path there.
  std::vector<AudioPiece> pieces = {};
};

// CD samples in a sector, and bytes in one sample of raw 16-bit stereo.
inline constexpr std::int64_t kSamplesPerSector = 588;
inline constexpr std::int64_t kRawSampleBytes = 4;

// The pieces of `pieces` (laid end to end from CD sample 0, none of them
// without a length) that lie between CD samples `from` and `to`, cut to
// them: the audio of one track.
std::vector<AudioPiece> PiecesBetween(const std::vector<AudioPiece>& pieces, std::int64_t from, std::int64_t to);

// Adds `piece` to the end of `pieces`, joined to the last one where it goes
// on from it (the same file, straight after it; silence after silence).
void AppendPiece(std::vector<AudioPiece>& pieces, AudioPiece piece);

// The 44-byte RIFF "CDDA" record that the CD file system of the DOS-era
// Windows family showed as TRACKnn.CDA for an audio track, little-endian:
//   0 "RIFF", 4 size 36, 8 "CDDA", 12 "fmt ", 16 chunk size 24, 20 version 1,
//  22 track number, 24 disc serial, 28 start sector, 32 length in sectors,
//  36 start as frame/second/minute/0 (counted from the disc's absolute
//     zero, 150 sectors before the program area),
//  40 length as frame/second/minute/0.
std::string TrackFileRecord(const DiscTable& disc, const DiscTrack& track);

// The number that family gave an audio disc: the sum of every track's
// absolute start written as 0x00MMSSFF, plus, for a disc of fewer than three
// tracks, the first track's start and the lead-out in sectors (to tell short
// discs apart).
std::uint32_t DiscSerial(const DiscTable& disc);

// The contents of the file `name` in the root folder that `disc` shows:
// TRACKnn.CDA (any case) for each audio track nn; nothing for every other
// name, and for the tracks that hold data.
std::optional<std::string> DiscTrackFile(const DiscTable& disc, std::string_view name);

}  // namespace dubsort
