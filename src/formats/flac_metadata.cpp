/*
 * Reads the metadata blocks of a FLAC stream, finds where the stream ends from its last frame
 * header, and turns its cue sheet into a disc table. ReadFlacMetadata walks the blocks and fills a
 * FlacMetadata, which the other two public functions take as input, so it has to run first. The
 * frame search checks each candidate header against the stream's rate, channels and sample size.
 * Positions stay in samples until the disc table is built, where they become CD frames, 75 to a
 * second. Failed reading gives an empty optional, a failed table a Refusal with its reason.
 */
#include "formats/flac_metadata.h"

#include <limits>

#include "formats/byte_fields.h"
#include "formats/disc_layout.h"
#include "formats/id3v2.h"
#include "formats/vorbis_comment.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

enum BlockType { kStreamInfo = 0, kVorbisComment = 4, kCueSheet = 5, kInvalid = 127 };

constexpr std::size_t kStreamInfoBytes = 34;
constexpr std::size_t kCueSheetHead = 128 + 8 + 1 + 258 + 1;  // catalogue, lead-in, flags, reserved, track count
constexpr std::size_t kCueTrackHead = 8 + 1 + 12 + 1 + 13 + 1;  // offset, number, ISRC, flags, reserved, index count
constexpr std::size_t kCueIndexBytes = 8 + 1 + 3;
// More blocks than any encoder writes; a file claiming more is damaged.
constexpr int kMostBlocks = 1024;

// Takes the four packed fields from one 64-bit number, highest bits first. Bytes 0A C4 42 F0 at
// offset 10 give rate 0x0AC44 = 44100, then 001 for two channels and 01111 for 16 bits.
bool ReadStreamInfo(std::string_view body, FlacMetadata& metadata) {
  if (body.size() < kStreamInfoBytes) return false;
  // 20 bits of rate, 3 of channels less one, 5 of bits per sample less one,
  // 36 of total samples, after the four 16- and 24-bit block and frame sizes.
  const std::uint64_t fields = BigEndianAt(body, 10, 8);
  metadata.block_size = static_cast<int>(BigEndianAt(body, 2, 2));
  metadata.rate = static_cast<std::int64_t>(fields >> 44);
  metadata.channels = static_cast<int>((fields >> 41 & 0x7) + 1);
  metadata.bits = static_cast<int>((fields >> 36 & 0x1f) + 1);
  metadata.total = static_cast<std::int64_t>(fields & 0xfffffffffULL);
  // A rate of 0 is refused here because StartFrames divides by the rate.
  return metadata.rate > 0;
}

// Walks records of varying length: each track head ends in the count of the 12-byte indices that
// follow it. `at` never passes the end of the body, so the unsigned subtractions below cannot
// wrap.
bool ReadCueSheet(std::string_view body, FlacMetadata& metadata) {
  if (body.size() < kCueSheetHead) return false;
  const std::size_t tracks = static_cast<unsigned char>(body[kCueSheetHead - 1]);
  std::size_t at = kCueSheetHead;
  for (std::size_t t = 0; t < tracks; ++t) {
    if (body.size() - at < kCueTrackHead) return false;
    FlacCueTrack track;
    track.offset = BigEndianAt(body, at, 8);
    track.number = static_cast<unsigned char>(body[at + 8]);
    // Byte 21 follows the offset, number and ISRC (8 + 1 + 12); its top bit marks a track that is
    // not audio.
    track.audio = (static_cast<unsigned char>(body[at + 21]) & 0x80) == 0;
    const std::size_t indices = static_cast<unsigned char>(body[at + kCueTrackHead - 1]);
    at += kCueTrackHead;
    // Dividing the bytes left by the size of an index proves that all of them fit before the loop
    // reads the first.
    if ((body.size() - at) / kCueIndexBytes < indices) return false;
    for (std::size_t i = 0; i < indices; ++i, at += kCueIndexBytes) {
      track.indices.push_back({static_cast<unsigned char>(body[at + 8]), BigEndianAt(body, at, 8)});
    }
    metadata.cue_tracks.push_back(std::move(track));
  }
  metadata.has_cue_sheet = true;
  return true;
}

// CD frames from the start of a stream to sample `samples` at `rate`, a
// part of a frame dropped; false where they are more than a disc table holds.
bool StartFrames(std::uint64_t samples, std::int64_t rate, std::int32_t& frames) {
  constexpr std::uint64_t kMostFrames = std::numeric_limits<std::int32_t>::max();
  const auto per = static_cast<std::uint64_t>(rate);
  const std::uint64_t seconds = samples / per;
  // Checked before the multiplication, so that a huge 64-bit offset cannot overflow it.
  if (seconds > kMostFrames / 75) return false;
  // Whole seconds and the rest are converted apart to keep the products small. At 44100, sample
  // 100000 is 2 seconds and 11800 samples: 150 + 20 = 170 frames.
  const std::uint64_t total = seconds * 75 + samples % per * 75 / per;
  if (total > kMostFrames) return false;
  frames = static_cast<std::int32_t>(total);
  return true;
}

std::string TimeAt(std::uint64_t samples, std::int64_t rate) {
  // Offsets in a cue sheet are unsigned 64-bit values, so one beyond the signed range is shown as
  // the largest signed value instead of turning negative.
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return HundredthsText(ScaleHalfToEven(static_cast<std::int64_t>(samples < kMost ? samples : kMost), 100, rate));
}

// ---- Frame headers ----

// The CRC-8 of FLAC frame headers: polynomial x^8 + x^2 + x + 1, from 0.
std::uint8_t Crc8(std::string_view bytes) {
  std::uint8_t crc = 0;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    // Highest bit first: a set bit shifted out folds the polynomial's low bits, 0x07, back in. The
    // single byte 0x01 gives 0x07.
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? crc << 1 ^ 0x07 : crc << 1);
  }
  return crc;
}

// The sample after the frame whose header starts `bytes`, or nothing where
// no header of this stream starts there.
std::optional<std::int64_t> FrameEnd(std::string_view bytes, const FlacMetadata& metadata) {
  // The shortest header is four fixed bytes, a one-byte number and the CRC.
  if (bytes.size() < 6) return std::nullopt;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
  // Sync code and a zero reserved bit; the bit left out of the mask tells a stream of variable
  // blocks from one of fixed blocks.
  if (byte(0) != 0xff || (byte(1) & 0xfe) != 0xf8) return std::nullopt;
  const bool variable = (byte(1) & 1) != 0;
  const unsigned size_code = byte(2) >> 4, rate_code = byte(2) & 0xf;
  const unsigned channels = byte(3) >> 4, bits_code = byte(3) >> 1 & 7;
  // Codes that the format reserves or forbids. Refusing them early discards most chance matches
  // before the CRC is worked out.
  if (size_code == 0 || rate_code == 15 || channels > 10 || bits_code == 3 || (byte(3) & 1) != 0) return std::nullopt;
  // Channels: 0-7 that many less one; 8-10 stereo coded as side or mid.
  if ((channels < 8 ? static_cast<int>(channels) + 1 : 2) != metadata.channels) return std::nullopt;
  constexpr int kBits[] = {0, 8, 12, 0, 16, 20, 24, 32};
  // Code 0 means that the sample size stands in STREAMINFO, which leaves nothing to compare; the
  // same holds for rate code 0 below.
  if (bits_code != 0 && kBits[bits_code] != metadata.bits) return std::nullopt;
  constexpr std::int64_t kRates[] = {0, 88200, 176400, 192000, 8000, 16000, 22050, 24000, 32000, 44100, 48000, 96000};
  if (rate_code != 0 && rate_code < 12 && kRates[rate_code] != metadata.rate) return std::nullopt;
  // The frame or sample number, coded as UTF-8 codes its characters (up to
  // 7 bytes, 36 bits).
  std::size_t at = 4;
  const unsigned lead = byte(at++);
  int more = 0;
  std::uint64_t number = lead;
  // The set bits after the lead's first count the bytes that follow, and the lead keeps what lies
  // below them. C4 80 has one such byte: 4 from the lead, then 4 << 6 | 0 = 256.
  if (lead >= 0x80) {
    while (more < 7 && (lead << (more + 1) & 0x80) != 0) ++more;
    if (more == 0 || more > 6) return std::nullopt;
    number = lead & (0x3fu >> more);
  }
  for (int i = 0; i < more; ++i) {
    if (at >= bytes.size() || (byte(at) & 0xc0) != 0x80) return std::nullopt;
    number = number << 6 | (byte(at++) & 0x3f);
  }
  std::int64_t block = 0;
  // Codes 2 to 5 give 576 to 4608 samples, codes 8 to 15 give 256 to 32768; code 12 is 256 << 4 =
  // 4096. Codes 6 and 7 keep the size in bytes after the number.
  if (size_code == 1) block = 192;
  if (size_code >= 2 && size_code <= 5) block = std::int64_t{576} << (size_code - 2);
  if (size_code >= 8) block = std::int64_t{256} << (size_code - 8);
  const std::size_t size_bytes = size_code == 6 ? 1 : size_code == 7 ? 2 : 0;
  const std::size_t rate_bytes = rate_code == 12 ? 1 : rate_code >= 13 ? 2 : 0;
  // The extra size and rate bytes and the CRC must all be there before any of them is read.
  if (bytes.size() < at + size_bytes + rate_bytes + 1) return std::nullopt;
  if (size_bytes != 0) block = static_cast<std::int64_t>(BigEndianAt(bytes, at, static_cast<int>(size_bytes))) + 1;
  at += size_bytes + rate_bytes;
  // The CRC covers every header byte before it, the extra size and rate bytes included.
  if (Crc8(bytes.substr(0, at)) != byte(at)) return std::nullopt;
  // A variable-block stream numbers samples, a fixed one frames. The frame's own block is no
  // multiplier, since the last may be shorter: frame 256 at block size 4096 starts at sample
  // 1048576.
  const std::int64_t first = variable ? static_cast<std::int64_t>(number)
                                      : static_cast<std::int64_t>(number) * metadata.block_size;
  return first + block;
}

}  // namespace

std::optional<std::int64_t> FlacEndByLastFrame(std::string_view tail, const FlacMetadata& metadata) {
  // Tries each 0xff byte from the end backwards, so the first header that holds is the last in the
  // tail. The test for `at` above 0 keeps at - 1 from wrapping once the first byte has been tried.
  for (std::size_t at = tail.size(); at > 0 && (at = tail.rfind('\xff', at - 1)) != std::string_view::npos;) {
    if (const std::optional<std::int64_t> end = FrameEnd(tail.substr(at), metadata)) return end;
  }
  return std::nullopt;
}

std::optional<FlacMetadata> ReadFlacMetadata(const ReadBytesAt& read, std::int64_t size) {
  // The length is 0 where no tag starts the file, and the signature is then looked for at byte 0.
  std::int64_t at = Id3v2Length(read(0, kId3v2HeaderBytes));
  if (read(at, 4) != "fLaC") return std::nullopt;
  at += 4;
  FlacMetadata metadata;
  for (int block = 0; block < kMostBlocks; ++block) {
    const std::string header = read(at, 4);
    if (header.size() < 4) return std::nullopt;
    const auto type = static_cast<int>(static_cast<unsigned char>(header[0]) & 0x7f);
    const bool last = (static_cast<unsigned char>(header[0]) & 0x80) != 0;
    const auto length = static_cast<std::int64_t>(BigEndianAt(header, 1, 3));
    at += 4;
    // STREAMINFO has to be the first block and no other. The length is compared with what is left
    // of the file before a body of that size is asked for.
    if (type == kInvalid || length > size - at || (block == 0) != (type == kStreamInfo)) return std::nullopt;
    if (type == kStreamInfo || type == kVorbisComment || type == kCueSheet) {
      const std::string body = read(at, static_cast<std::size_t>(length));
      if (static_cast<std::int64_t>(body.size()) != length) return std::nullopt;
      if (type == kStreamInfo && !ReadStreamInfo(body, metadata)) return std::nullopt;
      if (type == kCueSheet && !ReadCueSheet(body, metadata)) return std::nullopt;
      if (type == kVorbisComment) {
        // A damaged comment block leaves the stream as it is, without tags.
        if (auto comments = ParseVorbisComment(body)) metadata.comments = std::move(*comments);
      }
    }
    at += length;
    // Tested after the body is read, since the block marked last may itself carry comments or a
    // cue sheet.
    if (last) return metadata;
  }
  return std::nullopt;
}

Refusal FlacCueSheetTable(const FlacMetadata& metadata, std::int64_t total, DiscTable& disc) {
  const std::vector<FlacCueTrack>& tracks = metadata.cue_tracks;
  // The last track is the lead-out; every other needs its INDEX 01.
  if (tracks.size() < 2 || tracks.size() > 100) return Refuse(kUnknownMedium, "its CUESHEET block holds no track");
  const std::int64_t rate = metadata.rate;
  const FlacCueTrack& lead_out = tracks.back();
  // The bound also lets the offset be cast to a signed 64-bit value further down.
  if (total <= 0 || lead_out.offset > static_cast<std::uint64_t>(total)) {
    return Refuse(kUnknownMedium, "its CUESHEET block's lead-out at " + TimeAt(lead_out.offset, rate) +
                                      " lies past the end of the stream (" +
                                      TimeAt(static_cast<std::uint64_t>(total > 0 ? total : 0), rate) + ")");
  }
  DiscTable table;
  for (std::size_t t = 0; t + 1 < tracks.size(); ++t) {
    const FlacCueTrack& track = tracks[t];
    const std::string name = "track " + std::to_string(track.number) + " of its CUESHEET block";
    std::optional<std::uint64_t> start;
    for (const FlacCueTrack::Index& index : track.indices) {
      // Compared by subtraction, because the sum of two 64-bit offsets from the file could wrap
      // round and seem to lie before the lead-out.
      if (index.number == 1 && track.offset <= lead_out.offset && index.offset <= lead_out.offset - track.offset) {
        start = track.offset + index.offset;
      }
    }
    if (!start) return Refuse(kUnknownMedium, name + " has no INDEX 01 before the lead-out");
    std::int32_t frames = 0;
    if (!StartFrames(*start, rate, frames)) {
      return Refuse(kUnknownMedium, name + " starts at " + TimeAt(*start, rate) + ", beyond any disc's length");
    }
    table.tracks.push_back({track.number, track.audio, frames, 0});
  }
  // The lead-out's frames are at most the start frames of a sample beyond it.
  const std::int64_t lead_out_frames = AudioFrames(static_cast<std::int64_t>(lead_out.offset), rate);
  // Tested while still in 64 bits; the cast below would cut a larger count down to a wrong
  // lead-out.
  if (lead_out_frames > std::numeric_limits<std::int32_t>::max()) {
    return Refuse(kUnknownMedium, "its last track ends at " + TimeAt(lead_out.offset, rate) +
                                      ", beyond the longest track a disc can hold");
  }
  table.lead_out = static_cast<std::int32_t>(lead_out_frames);
  if (FinishDiscTable(table)) {
    return Refuse(kUnknownMedium, "its CUESHEET block's tracks are not in order, or one has no length");
  }
  // Written only once every check has passed, so a refusal leaves the caller's table as it was.
  disc = std::move(table);
  return {};
}

}  // namespace dubsort
