// The exact headers: WAV and AIFF chunks, FLAC's STREAMINFO, the last Ogg
// page's granule position. Each file is built here byte by byte; a row that
// gives nothing is one a decoder is left to measure.
#include "formats/audio_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/flac_metadata.h"
#include "formats/vorbis_comment.h"

namespace dubsort::testing {
namespace {

// ---- Bytes ----

std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  // The shift binds tighter than the mask, so each pass takes the byte at 8 * i, lowest first:
  // Le(22, 2) gives 16 00 in hex. A negative argument arrives as its 64-bit two's complement, so
  // Le of -1 over 8 bytes is eight ff bytes. `bytes` may be at most 8, since a shift by 64 bits is
  // undefined.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
  return out;
}

std::string Be(std::uint64_t value, int bytes) {
  std::string out;
  // Counts down so that the highest byte comes first: Be(4096, 2) gives 10 00 in hex. The width is
  // free up to 8, which the 3-byte lengths of FLAC blocks rely on.
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xff);
  return out;
}

// The returned function keeps a reference to `file`, not a copy, so the string must outlive it.
// The callers below pass a named string or a parameter that lives through the whole read.
ReadBytesAt Reading(const std::string& file) {
  return [&file](std::int64_t offset, std::size_t count) {
    // substr throws when the offset is beyond the end, so such reads answer with an empty string
    // instead. A read that starts inside the file and runs past its end comes back short, which is
    // how the cut-short rows reach the reader.
    if (offset < 0 || static_cast<std::size_t>(offset) >= file.size()) return std::string();
    return file.substr(static_cast<std::size_t>(offset), count);
  };
}

// The parts of a header that the tests compare, in a form with equality and printing. Empty
// `frames` means that the stream was recognised but its length is not known; that differs from an
// empty optional<Measured>, where the reader gave no header.
struct Measured {
  std::int64_t rate = 0;
  std::optional<std::int64_t> frames;
  bool tags_read = false;
  std::string title, artist;
  bool operator==(const Measured&) const = default;
};

// GoogleTest finds this by the argument's type and uses it in failure messages. A missing count
// prints as -1, which no row expects as a real count.
std::ostream& operator<<(std::ostream& out, const Measured& m) {
  return out << m.frames.value_or(-1) << " frames at " << m.rate << (m.tags_read ? ", tags \"" : ", no tags \"")
             << m.title << "\" / \"" << m.artist << "\"";
}

using Reader = std::optional<AudioHeader> (*)(const ReadBytesAt&, std::int64_t);

// Runs one reader over a file held in memory and keeps its "nothing" apart from a header without a
// count. The size is passed separately because the reader sees the file only through the
// offset-and-count function.
std::optional<Measured> Measure(Reader reader, const std::string& file) {
  const std::optional<AudioHeader> header = reader(Reading(file), static_cast<std::int64_t>(file.size()));
  if (!header) return std::nullopt;
  return Measured{header->rate, header->frames, header->tags_read, header->title, header->artist};
}

// Takes the frames first and the rate second, the reverse of the order of Measured's fields. Both
// are 64-bit integers, so swapped arguments would still compile. `tags_read` is set to true; the
// rows with an ID3 chunk clear it afterwards.
Measured Frames(std::int64_t frames, std::int64_t rate, std::string title = "", std::string artist = "") {
  return {rate, frames, true, std::move(title), std::move(artist)};
}

// ---- WAV ----

std::string RiffChunk(const std::string& id, const std::string& body) {
  // The size field holds the body's own length, without the pad byte that brings the next chunk to
  // an even offset. A 27-byte body is written with size 27 and takes 8 + 27 + 1 = 36 bytes, so a
  // reader that forgets the pad loses its place in the chunks that follow.
  return id + Le(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string WavFormat(int tag, int channels, int rate, int bits, int block = 0) {
  // A block of 0 asks for the usual size, with the bits rounded up to whole bytes: 24-bit mono
  // gives 1 * (31 / 8) = 3, 16-bit stereo gives 4. The compressed formats and the rows with a
  // wrong block size pass their own.
  if (block == 0) block = channels * ((bits + 7) / 8);
  return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(static_cast<std::uint64_t>(rate) * block, 4) + Le(block, 2) +
         Le(bits, 2);
}

std::string Extensible(int subformat, int channels, int rate, int bits) {
  // The 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask and 16 of subformat
  // identifier. The first two of those 16 bytes carry the plain format tag; the other 14 are
  // filler here, so the PCM row passes only when the reader goes by the tag.
  return WavFormat(0xfffe, channels, rate, bits) + Le(22, 2) + Le(bits, 2) + Le(3, 4) + Le(subformat, 2) +
         std::string(14, '\x01');
}

// The RIFF size covers the four letters of "WAVE" and the chunks, but not the 8 bytes of "RIFF"
// and the size itself.
std::string Wav(const std::string& chunks) { return "RIFF" + Le(4 + chunks.size(), 4) + "WAVE" + chunks; }

std::string Info(const std::string& title, const std::string& artist) {
  // Each text ends in a zero byte that is counted in its sub-chunk's size: "Song" becomes 5 bytes
  // and is then padded to 6. The reader has to drop the zero, or the title would not compare
  // equal.
  return RiffChunk("LIST", "INFO" + RiffChunk("INAM", title + '\0') + RiffChunk("IART", artist + '\0'));
}

TEST(ReadWavHeader, TheDataChunkOverTheBlockSize) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<Measured> expected;
  };
  // Blocks of 4 bytes, so the 4000-byte data chunk below makes 1000 frames wherever the two are
  // used together.
  const std::string fmt16 = RiffChunk("fmt ", WavFormat(1, 2, 44100, 16));
  const std::string data = RiffChunk("data", std::string(4 * 1000, '\x11'));
  // The count is the data bytes present, divided by the block size and rounded down: 4003 bytes
  // over 4 give 1000. Where the chunk claims more than the file holds, the bytes present decide:
  // 42 bytes give 10 frames although 20000 are claimed, and 48 bytes after a size of ffffffff give
  // 12.
  const Case cases[] = {
      {"PCM, 16-bit stereo", Wav(fmt16 + data), Frames(1000, 44100)},
      {"PCM, 24-bit mono", Wav(RiffChunk("fmt ", WavFormat(1, 1, 96000, 24)) + RiffChunk("data", std::string(3 * 7, 0))),
       Frames(7, 96000)},
      {"float", Wav(RiffChunk("fmt ", WavFormat(3, 2, 48000, 32)) + RiffChunk("data", std::string(8 * 5, 0))),
       Frames(5, 48000)},
      {"A-law", Wav(RiffChunk("fmt ", WavFormat(6, 1, 8000, 8)) + RiffChunk("data", std::string(800, 0))),
       Frames(800, 8000)},
      {"mu-law", Wav(RiffChunk("fmt ", WavFormat(7, 1, 8000, 8)) + RiffChunk("data", std::string(8, 0))), Frames(8, 8000)},
      {"extensible PCM", Wav(RiffChunk("fmt ", Extensible(1, 2, 44100, 16)) + data), Frames(1000, 44100)},
      {"a part of a frame at the end is no frame",
       Wav(fmt16 + RiffChunk("data", std::string(4 * 1000 + 3, 0))), Frames(1000, 44100)},
      {"an empty data chunk", Wav(fmt16 + RiffChunk("data", "")), Frames(0, 44100)},
      {"chunks before the data, one of odd size",
       Wav(RiffChunk("JUNK", std::string(27, 0)) + fmt16 + RiffChunk("bext", std::string(600, 'b')) + data),
       Frames(1000, 44100)},
      {"a chunk after the data", Wav(fmt16 + data + RiffChunk("cue ", std::string(28, 0))), Frames(1000, 44100)},
      // Cut short: the data ends with the file, as decoders read it.
      {"a data chunk past the file's end", Wav(fmt16 + "data" + Le(4 * 5000, 4) + std::string(4 * 10 + 2, 0)),
       Frames(10, 44100)},
      {"written to a pipe", Wav(fmt16 + "data" + Le(0xffffffff, 4) + std::string(4 * 12, 0)), Frames(12, 44100)},
      // Left to the decoder.
      {"a data chunk of 0 with audio after it (decoders disagree)",
       Wav(fmt16 + "data" + Le(0, 4) + std::string(400, 1)), std::nullopt},
      {"IMA ADPCM", Wav(RiffChunk("fmt ", WavFormat(0x11, 1, 22050, 4, 256)) + data), std::nullopt},
      {"MP3 in WAV", Wav(RiffChunk("fmt ", WavFormat(0x55, 2, 44100, 0, 1)) + data), std::nullopt},
      {"extensible ADPCM", Wav(RiffChunk("fmt ", Extensible(2, 2, 44100, 16)) + data), std::nullopt},
      {"a block size that is no frame's", Wav(RiffChunk("fmt ", WavFormat(1, 2, 44100, 16, 6)) + data), std::nullopt},
      {"no channels", Wav(RiffChunk("fmt ", WavFormat(1, 0, 44100, 16, 2)) + data), std::nullopt},
      {"no rate", Wav(RiffChunk("fmt ", WavFormat(1, 2, 0, 16)) + data), std::nullopt},
      {"no format chunk", Wav(data), std::nullopt},
      {"no data chunk", Wav(fmt16), std::nullopt},
      {"a short format chunk", Wav(RiffChunk("fmt ", WavFormat(1, 2, 44100, 16).substr(0, 14)) + data), std::nullopt},
      {"RF64", "RF64" + Wav(fmt16 + data).substr(4), std::nullopt},
      {"RIFX (big-endian)", "RIFX" + Wav(fmt16 + data).substr(4), std::nullopt},
      {"not WAVE", "RIFF" + Le(4, 4) + "AVI ", std::nullopt},
      {"a header cut short", "RIFF\x10", std::nullopt},
      {"nothing", "", std::nullopt},
  };
  // The row's description goes with the failure, and EXPECT rather than ASSERT lets the later rows
  // run after one has failed.
  for (const Case& c : cases) EXPECT_EQ(Measure(ReadWavHeader, c.file), c.expected) << c.what;
}

TEST(ReadWavHeader, TagsFromInfoAndWhetherAnId3ChunkHasMore) {
  const std::string fmt = RiffChunk("fmt ", WavFormat(1, 1, 8000, 16));
  // Mono at 16 bits has 2-byte blocks, so these 20 bytes are the 10 frames expected throughout
  // this test.
  const std::string data = RiffChunk("data", std::string(20, 0));
  EXPECT_EQ(Measure(ReadWavHeader, Wav(fmt + Info("Song", "Band") + data)), Frames(10, 8000, "Song", "Band"));
  // With the list behind the audio, the reader must go on past the data chunk and cannot stop once
  // it has the length.
  EXPECT_EQ(Measure(ReadWavHeader, Wav(fmt + data + Info("After", "The Data"))), Frames(10, 8000, "After", "The Data"));
  EXPECT_EQ(Measure(ReadWavHeader, Wav(fmt + Info("Caf\xc3\xa9", "x") + data)), Frames(10, 8000, "Caf\xc3\xa9", "x"))
      << "UTF-8 as it is";
  // A lone e9 byte is not valid UTF-8, so it is taken as one ISO 8859-1 character and comes out as
  // the two bytes c3 a9.
  EXPECT_EQ(Measure(ReadWavHeader, Wav(fmt + Info("Caf\xe9", "x") + data)), Frames(10, 8000, "Caf\xc3\xa9", "x"))
      << "ISO 8859-1 where it is no UTF-8";
  // An INFO sub-chunk that runs past its list is not read.
  const std::string broken = RiffChunk("LIST", "INFO" + std::string("INAM") + Le(500, 4) + "Song");
  // The sub-chunk claims 500 bytes where 4 remain in the list. The title is given up, but the
  // count and the rate still come through.
  EXPECT_EQ(Measure(ReadWavHeader, Wav(fmt + broken + data)), Frames(10, 8000));
  Measured id3 = Frames(10, 8000, "Song", "Band");
  // The INFO texts are still returned beside an "id3 " chunk, but the flag stays false to tell the
  // caller that the tags have not been read in full.
  id3.tags_read = false;
  EXPECT_EQ(Measure(ReadWavHeader, Wav(fmt + Info("Song", "Band") + data + RiffChunk("id3 ", "ID3\x03"))), id3);
}

// ---- AIFF ----

std::string AiffChunk(const std::string& id, const std::string& body) {
  // Laid out and padded like RiffChunk, with the size in big-endian order.
  return id + Be(body.size(), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// An 80-bit IEEE extended number: exponent, then the 64-bit mantissa whose
// top bit is the integer bit.
std::string Extended(std::uint64_t whole) {
  // With the top bit at position 63 the value would be 2^63 or more, hence the start at 63; each
  // shift to the left lowers the exponent by one. 44100 needs 48 shifts, which leaves exponent 15
  // and a mantissa starting ac44. `whole` must not be 0, as the loop waits for a set bit to reach
  // the top.
  int exponent = 63;
  while (!(whole >> 63)) whole <<= 1, --exponent;
  // The exponent is stored with 16383 added, so that of 44100 is written as 16398.
  return Be(static_cast<std::uint64_t>(16383 + exponent), 2) + Be(whole, 8);
}

std::string Comm(int channels, std::uint32_t frames, int bits, std::uint64_t rate, const std::string& compression = "") {
  // Channels, frames, bits and rate make 2 + 4 + 2 + 10 = 18 bytes, the whole body for plain AIFF.
  // The compression type follows the rate only when one is given, for the "AIFC" rows.
  return AiffChunk("COMM", Be(channels, 2) + Be(frames, 4) + Be(bits, 2) + Extended(rate) +
                               (compression.empty() ? "" : compression + "\0"));
}

std::string Ssnd(std::size_t bytes, std::uint32_t offset = 0) {
  // Two 4-byte fields, offset and block size, come before the sound. `bytes` counts the sound
  // alone: Ssnd(8, 12) writes 12 bytes to be skipped and then 8 of sound, so a reader that ignores
  // the offset would see 20.
  return AiffChunk("SSND", Be(offset, 4) + Be(0, 4) + std::string(offset + bytes, 0));
}

std::string Aiff(const std::string& chunks, const char* form = "AIFF") {
  return "FORM" + Be(4 + chunks.size(), 4) + form + chunks;
}

TEST(ReadAiffHeader, TheCommonChunksFramesNoMoreThanTheSoundHolds) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<Measured> expected;
  };
  // The cut-short row keeps 54 bytes of headers (12 for FORM, 26 for COMM, 16 up to the sound) and
  // 400 of sound, which at 4 bytes a frame are 100 frames. The mu-law row states 16 bits but
  // stores one byte a sample, so 10 bytes must count as 10 frames. The odd rate is 44100.5: the
  // mantissa ac44 with the next bit set.
  const Case cases[] = {
      {"16-bit stereo", Aiff(Comm(2, 1000, 16, 44100) + Ssnd(4000)), Frames(1000, 44100)},
      {"24-bit mono at 8 kHz", Aiff(Comm(1, 9, 24, 8000) + Ssnd(27)), Frames(9, 8000)},
      {"the sound after an offset", Aiff(Comm(1, 4, 16, 22050) + Ssnd(8, 12)), Frames(4, 22050)},
      {"the sound before the common chunk", Aiff(Ssnd(4000) + Comm(2, 1000, 16, 48000)), Frames(1000, 48000)},
      {"cut short: what the sound holds", Aiff(Comm(2, 1000, 16, 44100) + Ssnd(4000)).substr(0, 54 + 400),
       Frames(100, 44100)},
      {"no frames", Aiff(Comm(2, 0, 16, 44100)), Frames(0, 44100)},
      {"AIFF-C, little-endian", Aiff(Comm(2, 10, 16, 44100, "sowt") + Ssnd(40), "AIFC"), Frames(10, 44100)},
      {"AIFF-C, float", Aiff(Comm(1, 10, 32, 96000, "fl32") + Ssnd(40), "AIFC"), Frames(10, 96000)},
      {"AIFF-C, mu-law", Aiff(Comm(1, 10, 16, 8000, "ulaw") + Ssnd(10), "AIFC"), Frames(10, 8000)},
      // Left to the decoder.
      {"AIFF-C, IMA ADPCM", Aiff(Comm(1, 64, 16, 44100, "ima4") + Ssnd(34), "AIFC"), std::nullopt},
      {"frames without sound", Aiff(Comm(2, 1000, 16, 44100)), std::nullopt},
      {"a rate that is no whole number",
       Aiff(AiffChunk("COMM", Be(1, 2) + Be(4, 4) + Be(16, 2) + Be(16383 + 15, 2) + Be(0xac44800000000000ULL, 8)) +
            Ssnd(8)),
       std::nullopt},
      {"no channels", Aiff(Comm(0, 4, 16, 44100) + Ssnd(8)), std::nullopt},
      {"no common chunk", Aiff(Ssnd(8)), std::nullopt},
      {"not AIFF", "FORM" + Be(4, 4) + "8SVX", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Measure(ReadAiffHeader, c.file), c.expected) << c.what;
}

TEST(ReadAiffHeader, TagsFromNameAndAuthAndWhetherAnId3ChunkHasMore) {
  const std::string audio = Comm(1, 2, 16, 8000) + Ssnd(4);
  EXPECT_EQ(Measure(ReadAiffHeader, Aiff(AiffChunk("NAME", "Song") + AiffChunk("AUTH", "Band") + audio)),
            Frames(2, 8000, "Song", "Band"));
  // Only a title is given, so the artist is expected to be empty. The flag is cleared for the ID3
  // chunk at the end, as in the WAV test.
  Measured id3 = Frames(2, 8000, "Song");
  id3.tags_read = false;
  EXPECT_EQ(Measure(ReadAiffHeader, Aiff(AiffChunk("NAME", "Song") + audio + AiffChunk("ID3 ", "ID3"))), id3);
}

// ---- FLAC ----

std::string FlacBlock(int type, const std::string& body, bool last = false) {
  // The top bit of the first byte marks the last metadata block and the lower seven hold the type;
  // the length takes 3 bytes and leaves out this 4-byte header. The 70000-byte picture below needs
  // the third length byte.
  return std::string(1, static_cast<char>((last ? 0x80 : 0) | type)) + Be(body.size(), 3) + body;
}

std::string StreamInfo(std::uint64_t rate, int channels, std::uint64_t total) {
  // Packs 20 bits of rate, 3 of channels less one, 5 of bits per sample less one (15 for 16-bit)
  // and 36 of total samples into 64 bits. The mask keeps a larger total from spilling into the
  // fields above it.
  const std::uint64_t fields = rate << 44 | static_cast<std::uint64_t>(channels - 1) << 41 | std::uint64_t{15} << 36 |
                               (total & 0xfffffffffULL);
  // Block sizes, frame sizes (0 for unknown), the packed fields and a 16-byte checksum filler add
  // up to the 34 bytes of a STREAMINFO.
  return Be(4096, 2) + Be(4096, 2) + Be(0, 3) + Be(0, 3) + Be(fields, 8) + std::string(16, '\x5a');
}

std::string Comments(const std::vector<std::string>& entries) {
  // The vendor text comes first, with its own length, then the number of entries. These lengths
  // are little-endian even inside FLAC, whose other fields are big-endian. The closing framing
  // byte of Ogg Vorbis is not part of this; VorbisComments adds it.
  std::string body = Le(9, 4) + "reference" + Le(entries.size(), 4);
  for (const std::string& entry : entries) body += Le(entry.size(), 4) + entry;
  return body;
}

// The trailing ff bytes fill the place of audio. They never form ff f8 or ff f9, so a search for
// the last frame finds none unless a row appends a FrameHeader.
std::string Flac(const std::string& blocks) { return "fLaC" + blocks + std::string(100, '\xff'); }

// The CRC-8 of frame headers (x^8 + x^2 + x + 1), bit by bit here on its own.
char Crc8(const std::string& bytes) {
  unsigned crc = 0;
  for (const char byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = ((crc >> 7) ^ (static_cast<unsigned char>(byte) >> bit & 1)) != 0;
      // The bit shifted out, combined with the next message bit, decides whether the polynomial is
      // taken off. 0x07 is x^2 + x + 1; the x^8 term is the bit that has just left.
      crc = (crc << 1 & 0xff) ^ (top ? 0x07 : 0);
    }
  }
  return static_cast<char>(crc);
}

// A frame header of a stereo 16-bit stream at 44.1 kHz: frame `number` of
// 4096 samples (block size code 12), or with a sample number and a 16-bit
// block size where `variable`. Its body is left out: only headers are read.
std::string FrameHeader(std::uint64_t number, bool variable = false, unsigned block = 4096) {
  // The second byte tells fixed blocks (f8) from variable ones (f9). In the third, the high half
  // is the block size code and the low half, 9, stands for 44.1 kHz, which the row with a 48 kHz
  // STREAMINFO depends on.
  std::string header = std::string("\xff") + (variable ? "\xf9" : "\xf8") +
                       std::string(1, static_cast<char>((variable ? 7 : 12) << 4 | 9)) + std::string(1, 1 << 4 | 4 << 1);
  // UTF-8-style: one byte below 128, else a lead byte and 6 bits a byte.
  if (number < 0x80) {
    header += static_cast<char>(number);
  } else {
    // One five-byte form serves the numbers from 128 up to 26 bits: 2 bits in the lead byte and 6
    // in each of the four that follow. Frame 300 is 4 * 64 + 44 and becomes f8 80 80 84 ac.
    header += static_cast<char>(0xf8 | (number >> 24 & 0x03));
    for (int shift = 18; shift >= 0; shift -= 6) header += static_cast<char>(0x80 | (number >> shift & 0x3f));
  }
  // The size is stored less one, so a block of 3000 samples is written as 2999.
  if (variable) header += Be(block - 1, 2);
  // The CRC covers every byte before it, so it has to be appended last.
  return header + Crc8(header);
}

TEST(ReadFlacHeader, StreamInfosCountAndTheVorbisComments) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<Measured> expected;
  };
  // Expected where the stream is good but its count can't be used: the rate and the tags stay, and
  // only `frames` is emptied.
  Measured unknown = Frames(0, 44100, "Piped", "");
  unknown.frames.reset();
  Measured unknown_untagged = Frames(0, 44100);
  unknown_untagged.frames.reset();
  // A fixed-block frame ends at (number + 1) * 4096. Frame 2 ends at 12288, exactly the total,
  // while frame 300 ends at 1232896, short of 2646000, so that count is withheld. With variable
  // blocks the number is a sample: 17000 + 3000 = 20000. The rows with a false sync or another
  // rate keep 50000; had frame 2 been believed there, its end at 12288 would have taken the count
  // away.
  const Case cases[] = {
      {"a count", Flac(FlacBlock(0, StreamInfo(44100, 2, 132300), true)), Frames(132300, 44100)},
      {"the largest count", Flac(FlacBlock(0, StreamInfo(192000, 8, 0xfffffffffULL), true)),
       Frames(0xfffffffffLL, 192000)},
      {"a rate of 1", Flac(FlacBlock(0, StreamInfo(1, 1, 10), true)), Frames(10, 1)},
      {"tags", Flac(FlacBlock(0, StreamInfo(48000, 2, 480)) + FlacBlock(4, Comments({"TITLE=Song", "artist=Band"}), true)),
       Frames(480, 48000, "Song", "Band")},
      {"several of a tag, joined",
       Flac(FlacBlock(0, StreamInfo(48000, 2, 480)) + FlacBlock(4, Comments({"ARTIST=A", "TITLE=T", "Artist=B"}), true)),
       Frames(480, 48000, "T", "A B")},
      {"a picture and padding stepped over",
       Flac(FlacBlock(0, StreamInfo(48000, 2, 480)) + FlacBlock(6, std::string(70000, 'p')) +
            FlacBlock(1, std::string(8192, 0)) + FlacBlock(4, Comments({"TITLE=After"}), true)),
       Frames(480, 48000, "After")},
      {"after an ID3v2 tag", std::string("ID3\x04\x00\x00\x00\x00\x00\x05", 10) + "12345" +
                                 Flac(FlacBlock(0, StreamInfo(44100, 2, 7), true)),
       Frames(7, 44100)},
      {"a damaged comment block: no tags",
       Flac(FlacBlock(0, StreamInfo(44100, 2, 7)) + FlacBlock(4, Le(500, 4) + "x", true)), Frames(7, 44100)},
      // The last frame's header: where the stream ends by its frames.
      {"the last frame ends at the total",
       Flac(FlacBlock(0, StreamInfo(44100, 2, 12288), true)) + FrameHeader(2) + std::string(900, '\x33'),
       Frames(12288, 44100)},
      {"a shorter last frame of a stream of variable blocks",
       Flac(FlacBlock(0, StreamInfo(44100, 2, 20000), true)) + FrameHeader(17000, true, 3000) + std::string(50, 0),
       Frames(20000, 44100)},
      {"a false sync, its CRC-8 wrong, is no frame",
       Flac(FlacBlock(0, StreamInfo(44100, 2, 50000), true)) + FrameHeader(2).substr(0, 5) + "\x01" + std::string(9, 0),
       Frames(50000, 44100)},
      {"a header of another stream's rate is no frame",
       Flac(FlacBlock(0, StreamInfo(48000, 2, 50000), true)) + FrameHeader(2), Frames(50000, 48000)},
      {"cut short: the last frame ends before the total",
       Flac(FlacBlock(0, StreamInfo(44100, 2, 44100 * 60), true)) + FrameHeader(300) + std::string(700, '\x44'),
       unknown_untagged},
      // A count of 0 is no count: a decoder counts the stream.
      {"written to a pipe", Flac(FlacBlock(0, StreamInfo(44100, 2, 0)) + FlacBlock(4, Comments({"TITLE=Piped"}), true)),
       unknown},
      // No FLAC stream.
      {"STREAMINFO not first", Flac(FlacBlock(4, Comments({})) + FlacBlock(0, StreamInfo(44100, 2, 7), true)),
       std::nullopt},
      {"a short STREAMINFO", Flac(FlacBlock(0, StreamInfo(44100, 2, 7).substr(0, 20), true)), std::nullopt},
      {"a rate of 0", Flac(FlacBlock(0, StreamInfo(0, 2, 7), true)), std::nullopt},
      {"a block past the file's end", "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 7)) + "\x84\xff\xff\xff", std::nullopt},
      {"no block marked last", "fLaC" + FlacBlock(0, StreamInfo(44100, 2, 7)), std::nullopt},
      {"the invalid block type", Flac(FlacBlock(0, StreamInfo(44100, 2, 7)) + FlacBlock(127, "", true)), std::nullopt},
      {"not fLaC", "OggS" + std::string(100, 0), std::nullopt},
      {"text", "this is no audio at all\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Measure(ReadFlacHeader, c.file), c.expected) << c.what;
}

// ---- FLAC cue sheets ----

struct CueTrack {
  // In samples from the start of the stream.
  std::uint64_t offset;
  // 170 marks the lead-out, which is listed last and closes the final track.
  int number;
  // Pairs of index number and offset; the offset counts from the track's own start, not from the
  // stream's.
  std::vector<std::pair<int, std::uint64_t>> indices;
  bool audio = true;
};

std::string CueSheetBlock(const std::vector<CueTrack>& tracks) {
  // The fixed part is 128 + 8 + 1 + 258 + 1 = 396 bytes. Its last byte is the number of tracks
  // with the lead-out included, so one playable track is written as 2.
  std::string body = std::string(128, 0) + Be(0, 8) + std::string(1, 0) + std::string(258, 0) +
                     std::string(1, static_cast<char>(tracks.size()));
  for (const CueTrack& track : tracks) {
    // 36 bytes a track, then 12 for each index. The top bit of the flag byte is set for a track
    // that is not audio.
    body += Be(track.offset, 8) + std::string(1, static_cast<char>(track.number)) + std::string(12, 0) +
            std::string(1, track.audio ? '\0' : '\x80') + std::string(13, 0) +
            std::string(1, static_cast<char>(track.indices.size()));
    for (const auto& [number, offset] : track.indices) body += Be(offset, 8) + std::string(1, static_cast<char>(number)) + std::string(3, 0);
  }
  return body;
}

FlacMetadata Metadata(std::uint64_t rate, std::uint64_t total, const std::vector<CueTrack>& tracks) {
  const std::string file = Flac(FlacBlock(0, StreamInfo(rate, 2, total)) + FlacBlock(5, CueSheetBlock(tracks), true));
  std::optional<FlacMetadata> metadata = ReadFlacMetadata(Reading(file), static_cast<std::int64_t>(file.size()));
  // A failed read gives a default FlacMetadata, so the caller's own checks report it and no empty
  // optional is dereferenced.
  return metadata.value_or(FlacMetadata{});
}

// Bounds in samples at the stream's own rate, in 64 bits, at the rates a
// FLAC may have; starts in CD frames with a part of a frame dropped, the
// lead-out with a part counted whole.
TEST(FlacCueSheetTable, TracksAtEveryRate) {
  struct Case {
    std::uint64_t rate;
    std::vector<CueTrack> tracks;
    std::vector<std::int32_t> starts, lengths;
  };
  // At 44100 Hz a CD frame is 588 samples. Track 2 starts at 7 s plus 30 frames, 525 + 30 = 555,
  // by its INDEX 01 and not its INDEX 00; the lead-out at 1500 leaves 945. At 8000 Hz, 40053
  // samples are 375.5 frames and drop to 375, while the lead-out's 72001 are just over 675 and
  // rise to 676, leaving 301.
  const Case cases[] = {
      {44100, {{0, 1, {{1, 0}}}, {588 * 75 * 7, 2, {{0, 0}, {1, 588 * 30}}}, {588 * 75 * 20, 170, {}}}, {0, 555}, {555, 945}},
      {8000, {{0, 1, {{1, 0}}}, {8000 * 5 + 53, 2, {{1, 0}}}, {8000 * 9 + 1, 170, {}}}, {0, 375}, {375, 301}},
      {192000, {{0, 1, {{1, 0}}}, {192000 * 3 + 2559, 2, {{1, 0}}}, {192000 * 4, 170, {}}}, {0, 225}, {225, 75}},
      // At 1 Hz a frame is less than a sample: 10 s are 750 frames.
      {1, {{0, 1, {{1, 0}}}, {10, 2, {{1, 0}}}, {4000, 170, {}}}, {0, 750}, {750, 299250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // The lead-out's offset doubles as the stream's total, so the sheet ends exactly where the
    // stream does, which must be accepted.
    const FlacMetadata metadata = Metadata(c.rate, c.tracks.back().offset, c.tracks);
    ASSERT_TRUE(metadata.has_cue_sheet);
    DiscTable disc;
    // A Refusal tests false when nothing was refused; only then is `disc` looked at.
    ASSERT_FALSE(FlacCueSheetTable(metadata, static_cast<std::int64_t>(c.tracks.back().offset), disc));
    std::vector<std::int32_t> starts, lengths;
    for (const DiscTrack& track : disc.tracks) {
      starts.push_back(track.start);
      lengths.push_back(track.length);
    }
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(lengths, c.lengths);
  }
}

TEST(FlacCueSheetTable, RefusalsWithTheirReasons) {
  struct Case {
    const char* what;
    std::uint64_t rate, total;
    std::vector<CueTrack> tracks;
    std::string reason;
  };
  // 4294967306 s is 71582788 minutes and 26 seconds, the time quoted in the reasons below. Its low
  // 32 bits are just 10, so any narrowing on the way would turn it into a harmless-looking length.
  constexpr std::uint64_t kLong = (std::uint64_t{1} << 32) + 10;  // seconds at 1 Hz
  // The INDEX 01 row shows that the offsets are added: 44100 + 88200 = 132300 lies past the
  // lead-out at 88200, though the index's own figure does not.
  const Case cases[] = {
      {"a lead-out alone", 44100, 44100, {{44100, 170, {}}}, "its CUESHEET block holds no track"},
      {"a lead-out past the stream", 44100, 44100, {{0, 1, {{1, 0}}}, {88200, 170, {}}},
       "its CUESHEET block's lead-out at 0:02.00 lies past the end of the stream (0:01.00)"},
      {"no INDEX 01", 44100, 88200, {{0, 1, {{0, 0}}}, {88200, 170, {}}},
       "track 1 of its CUESHEET block has no INDEX 01 before the lead-out"},
      {"an INDEX 01 past the lead-out", 44100, 88200, {{0, 1, {{1, 0}}}, {44100, 2, {{1, 88200}}}, {88200, 170, {}}},
       "track 2 of its CUESHEET block has no INDEX 01 before the lead-out"},
      // Regression: at 1 Hz the last track of 2^32 + 10 s showed as 0:10,
      // its length cast to 32 bits.
      {"a track no disc can hold", 1, kLong, {{0, 1, {{1, 0}}}, {kLong, 170, {}}},
       "its last track ends at 71582788:26.00, beyond the longest track a disc can hold"},
      {"a start no disc can hold", 1, kLong + 1, {{0, 1, {{1, 0}}}, {kLong, 2, {{1, 0}}}, {kLong + 1, 170, {}}},
       "track 2 of its CUESHEET block starts at 71582788:26.00, beyond any disc's length"},
      {"tracks out of order", 44100, 88200, {{0, 2, {{1, 0}}}, {100, 1, {{1, 0}}}, {88200, 170, {}}},
       "its CUESHEET block's tracks are not in order, or one has no length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiscTable disc;
    const Refusal refusal = FlacCueSheetTable(Metadata(c.rate, c.total, c.tracks), static_cast<std::int64_t>(c.total), disc);
    EXPECT_EQ(refusal.code, 72);
    EXPECT_EQ(refusal.text, c.reason);
    // A refusal must leave the table empty, even when earlier tracks of the sheet were good.
    EXPECT_TRUE(disc.tracks.empty());
  }
}

TEST(ReadFlacMetadata, ACueSheetBlockCutShortIsNoStream) {
  const std::string block = CueSheetBlock({{0, 1, {{1, 0}}}, {44100, 170, {}}});
  // The cut takes 20 of the lead-out's 36 bytes. FlacBlock writes the shortened length, so the
  // block itself ends cleanly and the shortage shows only against the track count inside it.
  // Unlike a damaged comment block, which costs just the tags, this makes the whole read fail.
  const std::string file =
      Flac(FlacBlock(0, StreamInfo(44100, 2, 44100)) + FlacBlock(5, block.substr(0, block.size() - 20), true));
  EXPECT_EQ(ReadFlacMetadata(Reading(file), static_cast<std::int64_t>(file.size())), std::nullopt);
}

// ---- Ogg ----

// The checksum of Ogg pages, worked out bit by bit here on its own.
std::uint32_t Crc(const std::string& bytes) {
  std::uint32_t crc = 0;
  for (const char byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = ((crc >> 31) ^ (static_cast<unsigned char>(byte) >> bit & 1)) != 0;
      // Works from the highest bit down, starting at 0 and with no final inversion, as Ogg
      // requires; the more common CRC-32 gives other values for the same polynomial.
      crc = crc << 1 ^ (top ? 0x04c11db7u : 0);
    }
  }
  return crc;
}

// One page holding `packets` whole (each under 255 x 255 bytes), the last
// left open when `open_end`.
std::string Page(std::uint32_t serial, std::int64_t granule, const std::vector<std::string>& packets, int flags = 0,
                 bool open_end = false) {
  std::string lacing, body;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    // A packet's length is written as a run of 255s and a closing value below 255: 300 becomes
    // 255, 45. An exact multiple of 255 closes with 0.
    std::size_t left = packets[i].size();
    while (left >= 255) lacing += '\xff', left -= 255;
    // Leaving out the closing value tells the reader that the packet goes on in the next page. For
    // that the part given must be a multiple of 255 bytes long, as the 65025 bytes below are.
    if (!(open_end && i + 1 == packets.size())) lacing += static_cast<char>(left);
    body += packets[i];
  }
  // The flags are 1 for a page that continues a packet, 2 for the first page of a stream and 4 for
  // its last. The page sequence number is 0 on every page built here.
  std::string page = "OggS" + std::string(1, 0) + std::string(1, static_cast<char>(flags)) +
                     Le(static_cast<std::uint64_t>(granule), 8) + Le(serial, 4) + Le(0, 4) + Le(0, 4) +
                     std::string(1, static_cast<char>(lacing.size())) + lacing + body;
  // The checksum is worked out while its own field, at offset 22, still holds zeros, and is then
  // written there. Any change to a page after this makes it invalid.
  page.replace(22, 4, Le(Crc(page), 4));
  return page;
}

std::string VorbisId(std::uint32_t rate) {
  return "\x01vorbis" + Le(0, 4) + std::string(1, 2) + Le(rate, 4) + Le(0, 4) + Le(128000, 4) + Le(0, 4) + "\xb8\x01";
}
std::string VorbisComments(const std::vector<std::string>& entries) { return "\x03vorbis" + Comments(entries) + "\x01"; }
// The 44100 is the rate of the original input, for information only. Opus positions count at 48
// kHz, so the expected rate is 48000 whatever stands here.
std::string OpusHead(int skip) { return "OpusHead" + std::string(1, 1) + std::string(1, 2) + Le(skip, 2) + Le(44100, 4) + Le(0, 2) + std::string(1, 0); }

TEST(ReadOggHeader, TheLastPagesGranulePosition) {
  struct Case {
    const char* what;
    std::string file;
    std::optional<Measured> expected;
  };
  const std::string vorbis = Page(7, 0, {VorbisId(44100)}, 2) + Page(7, 0, {VorbisComments({"TITLE=Song", "ARTIST=Band"}), "setup"});
  const std::string audio = Page(7, 4096, {std::string(300, 'a')}) + Page(7, 8192, {std::string(300, 'b')});
  const std::string opus = Page(9, 0, {OpusHead(312)}, 2) + Page(9, 0, {"OpusTags" + Comments({"title=Opus Song"})});
  // A comment packet larger than a page: its first 255 x 255 bytes on one
  // page (left open), the rest on the next.
  const std::string long_comments = VorbisComments({"TITLE=" + std::string(70000, 't')});
  // The comment packet is 70035 bytes: 65025 fill the 255 lacing values of one page and 5010 go to
  // the next, flagged as a continuation. The granule position -1 says that no packet ends on the
  // first of the two.
  const std::string spanning = Page(7, 0, {VorbisId(22050)}, 2) + Page(7, -1, {long_comments.substr(0, 255 * 255)}, 0, true) +
                               Page(7, 0, {long_comments.substr(255 * 255), "setup"}, 1) + Page(7, 1000, {"a"}, 4);
  // The literal is split after \x7f because F is a hex digit and would be read as part of the
  // escape. STREAMINFO's total is 0 here, so the length has to come from the last page.
  const std::string flac_id = "\x7f" "FLAC" + std::string("\x01\x00", 2) + Be(1, 2) + "fLaC" + FlacBlock(0, StreamInfo(96000, 2, 0));
  // Opus gives 158712 - 312 = 158400 frames, and a position of 100 below the pre-skip gives 0, not
  // a negative count. In the chained row 65307 is the largest size of a page (27 + 255 + 65025),
  // so two such lengths of zeros part the first stream's pages from the end; in the multiplexed
  // row the foreign page follows directly and the 8192 is still found.
  const Case cases[] = {
      {"Vorbis", vorbis + audio + Page(7, 132300, {std::string(100, 'c')}, 4), Frames(132300, 44100, "Song", "Band")},
      {"Opus: less the pre-skip, at 48 kHz", opus + Page(9, 158712, {std::string(80, 'o')}, 4),
       Frames(158400, 48000, "Opus Song")},
      {"Opus shorter than its pre-skip", opus + Page(9, 100, {"o"}, 4), Frames(0, 48000, "Opus Song")},
      {"FLAC in Ogg", Page(3, 0, {flac_id}, 2) + Page(3, 0, {FlacBlock(4, Comments({"TITLE=F"}), true)}) +
                          Page(3, 96000 * 3, {std::string(500, 'f')}, 4),
       Frames(96000 * 3, 96000, "F")},
      {"a comment header over two pages", spanning, Frames(1000, 22050, std::string(70000, 't'))},
      // The last page of the stream is the one whose checksum holds.
      {"'OggS' inside the last packet", vorbis + Page(7, 5000, {"xxxxOggSxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}, 4),
       Frames(5000, 44100, "Song", "Band")},
      {"a last page cut short: the one before", vorbis + audio + Page(7, 99999, {std::string(100, 'c')}, 4).substr(0, 60),
       Frames(8192, 44100, "Song", "Band")},
      {"another stream multiplexed after it", vorbis + audio + Page(8, 777777, {"other"}), Frames(8192, 44100, "Song", "Band")},
      // Left to the decoder.
      {"chained: the file ends in another stream",
       vorbis + audio + Page(8, 0, {VorbisId(44100)}, 2) + std::string(2 * 65307, 0) + Page(8, 5, {"z"}, 4), std::nullopt},
      {"Speex", Page(5, 0, {"Speex   " + std::string(72, 0)}, 2) + Page(5, 0, {"c"}) + Page(5, 100, {"z"}, 4), std::nullopt},
      {"no first page", Page(7, 0, {VorbisId(44100)}) + Page(7, 1, {"c"}) + Page(7, 100, {"z"}, 4), std::nullopt},
      {"a damaged first page", [&] {
         std::string file = vorbis + audio;
         // Offset 30 lies in the body of the first page, after 27 header bytes and one lacing
         // value, so one flipped bit breaks the checksum and leaves the page structure intact.
         file[30] ^= 1;
         return file;
       }(), std::nullopt},
      {"not Ogg", "fLaC" + std::string(100, 0), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Measure(ReadOggHeader, c.file), c.expected) << c.what;
}

// ---- Vorbis comments ----

TEST(ParseVorbisComment, EntriesOrNothing) {
  // Entries come back whole and in order: a second "=" stays in the value, and an entry without
  // one is kept.
  EXPECT_EQ(ParseVorbisComment(Comments({"A=1", "b=2=3", "plain"})), (std::vector<std::string>{"A=1", "b=2=3", "plain"}));
  // A valid block without entries gives an empty list, which is not the same as the nullopt of a
  // damaged block.
  EXPECT_EQ(ParseVorbisComment(Comments({})), std::vector<std::string>{});
  EXPECT_EQ(ParseVorbisComment(""), std::nullopt);
  EXPECT_EQ(ParseVorbisComment(Le(100, 4) + "short"), std::nullopt);
  // Nothing follows the count, while each entry needs at least its 4 length bytes.
  EXPECT_EQ(ParseVorbisComment(Le(0, 4) + Le(0x7fffffff, 4)), std::nullopt) << "a count no block can hold";
  EXPECT_EQ(ParseVorbisComment(Le(0, 4) + Le(1, 4) + Le(10, 4) + "abc"), std::nullopt);
  const std::vector<std::string> entries = {"TITLE=a", "title=b", "TITLEX=c", "ARTIST="};
  // The field name matches in any case and as a whole, so "TITLEX" is left out. Several values are
  // joined with a space, in file order; CommentValues keeps them apart.
  EXPECT_EQ(CommentField(entries, "Title"), "a b");
  EXPECT_EQ(CommentValues(entries, "TITLE"), (std::vector<std::string>{"a", "b"}));
  // An empty value and a missing field both read as "", so a caller of CommentField can't tell
  // them apart.
  EXPECT_EQ(CommentField(entries, "ARTIST"), "");
  EXPECT_EQ(CommentField(entries, "ALBUM"), "");
}

}  // namespace
}  // namespace dubsort::testing
