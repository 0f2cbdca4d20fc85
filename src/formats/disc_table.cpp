/*
 * Cuts and joins the pieces of audio that make up a disc, and builds the small track files a disc
 * shows in its root folder. DiscTrackFile turns a file name into a track number, finds the audio
 * track with it and has TrackFileRecord write the record, which takes in the serial DiscSerial
 * computes from the whole table. Starts and lengths are used as the table holds them, so both must
 * be set before a record is asked for.
 */
#include "formats/disc_table.h"

#include <algorithm>

#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr std::int32_t kFramesPerSecond = 75;
constexpr std::int32_t kFramesPerMinute = 60 * kFramesPerSecond;
// The program area starts two seconds after the disc's absolute zero.
constexpr std::int32_t kPregapSectors = 2 * kFramesPerSecond;

struct Msf {
  std::uint8_t minutes, seconds, frames;
};

// Minutes beyond a byte's range only occur on damaged tables; they are
// capped rather than wrapped so that a length never looks short.
Msf ToMsf(std::int32_t sectors) {
  // Sector 182 with the 150 added is 332, which gives 0 minutes, 4 seconds and 32 frames. Only the
  // minutes are capped; seconds and frames stay exact.
  sectors = std::max<std::int32_t>(sectors, 0);
  return {static_cast<std::uint8_t>(std::min<std::int32_t>(sectors / kFramesPerMinute, 255)),
          static_cast<std::uint8_t>(sectors / kFramesPerSecond % 60),
          static_cast<std::uint8_t>(sectors % kFramesPerSecond)};
}

void Put32(std::string& record, std::size_t at, std::uint32_t value) {
  // Shifting writes the low byte first whatever the byte order of the machine. The record must
  // already reach at + 4.
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

void PutMsf(std::string& record, std::size_t at, Msf msf) {
  record[at] = static_cast<char>(msf.frames);
  record[at + 1] = static_cast<char>(msf.seconds);
  record[at + 2] = static_cast<char>(msf.minutes);
  record[at + 3] = 0;
}


// 1..99 for "TRACKnn.CDA" in any case, 0 for every other name.
int TrackNumberOf(std::string_view name) {
  // The length is tested first, which keeps the substr calls and the two digit reads inside the
  // name. TRACK00.CDA passes the pattern but still gives 0, the same as no match.
  if (name.size() != 11 || !EqualIgnoringCase(name.substr(0, 5), "TRACK") ||
      !EqualIgnoringCase(name.substr(7), ".CDA") || !IsAsciiDigit(name[5]) || !IsAsciiDigit(name[6])) {
    return 0;
  }
  return (name[5] - '0') * 10 + (name[6] - '0');
}

}  // namespace

std::vector<AudioPiece> PiecesBetween(const std::vector<AudioPiece>& pieces, std::int64_t from, std::int64_t to) {
  std::vector<AudioPiece> between;
  std::int64_t at = 0;  // where the piece starts
  for (const AudioPiece& piece : pieces) {
    // For 900 to 1200 over pieces of 1000 and 500 samples, the first gives its last 100 and the
    // second its first 200. A piece outside the range ends up with begin not below end and is left
    // out.
    const std::int64_t begin = std::max(from, at), end = std::min(to, at + piece.length);
    if (begin < end) {
      AudioPiece cut = piece;
      const std::int64_t skipped = begin - at;
      // The offset of a raw piece counts bytes, so 900 skipped samples move it by 3600; other
      // codings count samples. Silence has no place in a file to move.
      if (piece.coding != AudioPiece::Coding::kSilence) cut.from += piece.Raw() ? skipped * kRawSampleBytes : skipped;
      cut.length = end - begin;
      between.push_back(std::move(cut));
    }
    at += piece.length;
    if (at >= to) break;
  }
  return between;
}

void AppendPiece(std::vector<AudioPiece>& pieces, AudioPiece piece) {
  if (piece.length <= 0) return;
  if (!pieces.empty()) {
    AudioPiece& last = pieces.back();
    // Where the last piece would go on: a raw one from 0 with 588 samples continues at byte 2352.
    // Silence continues at 0, so a silent piece joins only if its own offset is 0.
    const std::int64_t next = last.coding == AudioPiece::Coding::kSilence ? 0
                              : last.from + (last.Raw() ? last.length * kRawSampleBytes : last.length);
    if (last.coding == piece.coding && last.path == piece.path && piece.from == next) {
      last.length += piece.length;
      return;
    }
  }
  pieces.push_back(std::move(piece));
}

std::uint32_t DiscSerial(const DiscTable& disc) {
  std::uint32_t serial = 0;
  for (const DiscTrack& track : disc.tracks) {
    const Msf start = ToMsf(track.start + kPregapSectors);
    // Data tracks count in the sum as well. A lone track at sector 0 starts at 0:02:00 and adds
    // 0x000200, or 512; with a lead-out of 15000 the serial is 512 + 150 + 15150 = 15812.
    serial += static_cast<std::uint32_t>(start.minutes) << 16 | static_cast<std::uint32_t>(start.seconds) << 8 |
              start.frames;
  }
  if (!disc.tracks.empty() && disc.tracks.size() < 3) {
    serial += static_cast<std::uint32_t>(disc.tracks.front().start + kPregapSectors);
    serial += static_cast<std::uint32_t>(disc.lead_out + kPregapSectors);
  }
  return serial;
}

std::string TrackFileRecord(const DiscTable& disc, const DiscTrack& track) {
  std::string record(44, '\0');
  record.replace(0, 4, "RIFF");
  // The 36 and the 24 below are the bytes that follow each size field: 44 - 8 and 44 - 20.
  Put32(record, 4, 36);
  record.replace(8, 8, "CDDAfmt ");
  Put32(record, 16, 24);
  record[20] = 1;  // version, 16 bits
  record[22] = static_cast<char>(track.number);
  Put32(record, 24, DiscSerial(disc));
  Put32(record, 28, static_cast<std::uint32_t>(track.start));
  Put32(record, 32, static_cast<std::uint32_t>(track.length));
  PutMsf(record, 36, ToMsf(track.start + kPregapSectors));
  // A length is a distance, not a place on the disc, so it goes without the 150 sectors added to
  // the start.
  PutMsf(record, 40, ToMsf(track.length));
  return record;
}

std::optional<std::string> DiscTrackFile(const DiscTable& disc, std::string_view name) {
  const int number = TrackNumberOf(name);
  if (number == 0) return std::nullopt;
  for (const DiscTrack& track : disc.tracks) {
    // Matched by the track's own number, not its place in the table, since a disc's first track
    // need not be number 1.
    if (track.number == number && track.audio) return TrackFileRecord(disc, track);
  }
  return std::nullopt;
}

}  // namespace dubsort
