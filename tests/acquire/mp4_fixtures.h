#pragma once

// An M4A file written box by box, for the tests of the TagLib path: no
// encoder is at hand, and TagLib's MP4 reader decodes nothing. It takes the
// length from the media header (timescale and duration), the rate and
// channels from the sample entry and the tags from moov/udta/meta/ilst, so
// the file has those right and carries placeholder bytes for its frames.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace dubsort::testing {

enum class M4aCodec { kAac, kAlac };

namespace mp4 {

inline std::string U8(unsigned value) { return std::string(1, static_cast<char>(value & 0xff)); }
inline std::string U16(unsigned value) { return U8(value >> 8) + U8(value); }
inline std::string U32(std::uint32_t value) { return U16(value >> 16) + U16(value & 0xffff); }

inline std::string Box(const std::string& type, const std::string& body) {
  return U32(static_cast<std::uint32_t>(8 + body.size())) + type + body;
}

// A full box starts with its version and flags.
inline std::string FullBox(const std::string& type, std::uint32_t flags, const std::string& body) {
  return Box(type, U32(flags) + body);
}

// An MPEG-4 descriptor, its length in the one-byte form (all ours are short).
inline std::string Descriptor(unsigned tag, const std::string& body) { return U8(tag) + U8(body.size()) + body; }

inline std::string Matrix() {
  return U32(0x10000) + U32(0) + U32(0) + U32(0) + U32(0x10000) + U32(0) + U32(0) + U32(0) + U32(0x40000000);
}

// AAC-LC's AudioSpecificConfig: object type 2, the rate's index in the
// standard table (or 15 and the rate itself), one channel, 1024-sample frames.
inline std::string AudioSpecificConfig(std::uint32_t rate) {
  constexpr std::uint32_t kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                      22050, 16000, 12000, 11025, 8000,  7350};
  unsigned index = 15;
  for (unsigned i = 0; i < std::size(kRates); ++i) {
    if (kRates[i] == rate) index = i;
  }
  if (index != 15) return U16((2u << 11) | (index << 7) | (1u << 3));
  // 5 + 4 + 24 + 4 + 3 bits, padded to 40.
  const std::uint64_t bits = (std::uint64_t{2} << 35) | (std::uint64_t{15} << 31) | (std::uint64_t{rate} << 7) |
                             (std::uint64_t{1} << 3);
  std::string bytes;
  for (int shift = 32; shift >= 0; shift -= 8) bytes += U8(static_cast<unsigned>(bits >> shift));
  return bytes;
}

// The sound sample entry's common part: one 16-bit channel at `rate`
// (16.16 fixed point, so below 65536 Hz).
inline std::string SoundEntryHead(std::uint32_t rate) {
  return std::string(6, '\0') + U16(1) + U16(0) + U16(0) + U32(0) + U16(1) + U16(16) + U16(0) + U16(0) +
         U32(rate << 16);
}

inline std::string SampleEntry(M4aCodec codec, std::uint32_t rate, std::uint32_t bitrate) {
  if (codec == M4aCodec::kAlac) {
    // ALACSpecificConfig: 4096-sample frames, 16 bits, the encoder's
    // tuning (40, 10, 14), one channel, maximum run 255.
    const std::string config = U32(4096) + U8(0) + U8(16) + U8(40) + U8(10) + U8(14) + U8(1) + U16(255) + U32(0) +
                               U32(bitrate) + U32(rate);
    return Box("alac", SoundEntryHead(rate) + FullBox("alac", 0, config));
  }
  const std::string decoder_config = U8(0x40) + U8((0x05 << 2) | 1) + U8(0) + U16(0) + U32(bitrate) + U32(bitrate) +
                                     Descriptor(0x05, AudioSpecificConfig(rate));
  const std::string es = U16(0) + U8(0) + Descriptor(0x04, decoder_config) + Descriptor(0x06, U8(0x02));
  return Box("mp4a", SoundEntryHead(rate) + FullBox("esds", 0, Descriptor(0x03, es)));
}

// One text tag of the iTunes list: a 'data' box of type 1 (UTF-8).
inline std::string TextItem(const std::string& type, const std::string& text) {
  return Box(type, Box("data", U32(1) + U32(0) + text));
}

inline std::string Tags(const std::string& title, const std::string& artist) {
  std::string items;
  if (!title.empty()) items += TextItem("\xa9nam", title);
  if (!artist.empty()) items += TextItem("\xa9" "ART", artist);
  const std::string handler = FullBox("hdlr", 0, U32(0) + "mdir" + "appl" + U32(0) + U32(0) + U8(0));
  return Box("udta", FullBox("meta", 0, handler + Box("ilst", items)));
}

// The movie box for `samples` at `rate`, in frames of `frame_samples`
// stored as `frame_bytes` each in one chunk at `chunk_offset`.
inline std::string Movie(M4aCodec codec, std::uint32_t rate, std::uint32_t samples, std::uint32_t frame_samples,
                         std::uint32_t frame_bytes, std::uint32_t chunk_offset, const std::string& tags) {
  const std::uint32_t full_frames = samples / frame_samples;
  const std::uint32_t rest = samples % frame_samples;
  const std::uint32_t frames = full_frames + (rest != 0 ? 1 : 0);
  const std::uint32_t bitrate =
      static_cast<std::uint32_t>(std::uint64_t{frame_bytes} * 8 * rate / frame_samples);

  std::string times = U32(0);
  if (full_frames != 0) times += U32(full_frames) + U32(frame_samples);
  if (rest != 0) times += U32(1) + U32(rest);
  times.replace(0, 4, U32((full_frames != 0 ? 1 : 0) + (rest != 0 ? 1 : 0)));

  const std::string stbl = Box(
      "stbl", FullBox("stsd", 0, U32(1) + SampleEntry(codec, rate, bitrate)) + FullBox("stts", 0, times) +
                  FullBox("stsc", 0, U32(1) + U32(1) + U32(frames) + U32(1)) +
                  FullBox("stsz", 0, U32(frame_bytes) + U32(frames)) + FullBox("stco", 0, U32(1) + U32(chunk_offset)));
  const std::string minf = Box("minf", FullBox("smhd", 0, U16(0) + U16(0)) +
                                           Box("dinf", FullBox("dref", 0, U32(1) + FullBox("url ", 1, ""))) + stbl);
  const std::string mdia = Box("mdia", FullBox("mdhd", 0, U32(0) + U32(0) + U32(rate) + U32(samples) +
                                                              U16(0x55c4) /* und */ + U16(0)) +
                                           FullBox("hdlr", 0, U32(0) + "soun" + std::string(12, '\0') + "Sound" + U8(0)) +
                                           minf);
  const std::string tkhd = FullBox("tkhd", 7, U32(0) + U32(0) + U32(1) + U32(0) + U32(samples) + std::string(8, '\0') +
                                                  U16(0) + U16(0) + U16(0x0100) + U16(0) + Matrix() + U32(0) + U32(0));
  const std::string mvhd = FullBox("mvhd", 0, U32(0) + U32(0) + U32(rate) + U32(samples) + U32(0x10000) +
                                                  U16(0x0100) + std::string(10, '\0') + Matrix() +
                                                  std::string(24, '\0') + U32(2));
  return Box("moov", mvhd + Box("trak", tkhd + mdia) + tags);
}

}  // namespace mp4

// Writes an M4A of `samples` sample frames of one channel at `rate` (below
// 65536 Hz), AAC-LC or ALAC, with the title and artist tags when given:
// ftyp, then moov (faststart, as iTunes writes it), then mdat. A few
// hundred bytes plus four a frame. Returns whether the file was written.
inline bool WriteM4a(const std::string& path, std::uint32_t rate, std::uint32_t samples, const std::string& title = "",
                     const std::string& artist = "", M4aCodec codec = M4aCodec::kAac) {
  if (rate == 0 || rate > 0xffff) return false;
  const std::uint32_t frame_samples = codec == M4aCodec::kAlac ? 4096 : 1024;
  constexpr std::uint32_t kFrameBytes = 4;
  const std::uint32_t frames = samples / frame_samples + (samples % frame_samples != 0 ? 1 : 0);
  const std::string ftyp = mp4::Box("ftyp", std::string("M4A ") + mp4::U32(0) + "M4A " + "mp42" + "isom");
  const std::string tags = mp4::Tags(title, artist);
  // The chunk offset does not change the movie box's size.
  const std::size_t movie_size = mp4::Movie(codec, rate, samples, frame_samples, kFrameBytes, 0, tags).size();
  const auto chunk_offset = static_cast<std::uint32_t>(ftyp.size() + movie_size + 8);
  const std::string bytes = ftyp + mp4::Movie(codec, rate, samples, frame_samples, kFrameBytes, chunk_offset, tags) +
                            mp4::Box("mdat", std::string(std::size_t{frames} * kFrameBytes, '\0'));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

}  // namespace dubsort::testing
