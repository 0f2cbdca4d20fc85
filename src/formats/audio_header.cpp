#include "formats/audio_header.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "formats/byte_fields.h"
#include "formats/flac_metadata.h"
#include "formats/text_encoding.h"
#include "formats/vorbis_comment.h"

namespace dubsort {
namespace {

// More chunks than any writer makes; a file that claims more is damaged.
constexpr int kMostChunks = 4096;
// Tag chunks larger than this are not read for their tags.
constexpr std::int64_t kMostTagBytes = 1 << 20;

// ---- Text of the tags ----

// A tag text of a format that names no encoding: UTF-8 where it is valid
// UTF-8, else ISO 8859-1, as tag readers take it. Ends at a NUL.
std::string TagText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return IsUtf8(bytes) ? std::string(bytes) : Latin1AsUtf8(bytes);
}

// ---- Chunked files: RIFF WAV (little-endian) and AIFF (big-endian) ----

struct Chunk {
  std::string id;
  std::int64_t at = 0;    // of its body
  std::int64_t size = 0;  // as declared
};

// Walks the chunks after the 12-byte form header, calling `visit` for each;
// stops where a chunk's header runs past the file, or when `visit` says so.
template <typename Visit>
bool WalkChunks(const ReadBytesAt& read, std::int64_t size, bool big_endian, Visit visit) {
  std::int64_t at = 12;
  for (int i = 0; i < kMostChunks && size - at >= 8; ++i) {
    const std::string header = read(at, 8);
    if (header.size() < 8) return false;
    Chunk chunk{header.substr(0, 4), at + 8,
                static_cast<std::int64_t>(big_endian ? BigEndianAt(header, 4, 4) : LittleEndianAt(header, 4, 4))};
    if (!visit(chunk)) return true;
    // Chunks are padded to an even size.
    at = chunk.at + chunk.size + (chunk.size & 1);
  }
  return true;
}

// The body of a small chunk, or nothing for one too large or cut short.
std::optional<std::string> SmallChunk(const ReadBytesAt& read, std::int64_t size, const Chunk& chunk,
                                      std::int64_t most = kMostTagBytes) {
  if (chunk.size > most || chunk.size > size - chunk.at) return std::nullopt;
  return read(chunk.at, static_cast<std::size_t>(chunk.size));
}

// LIST/INFO: sub-chunks of an ID, a size and a NUL-ended text.
void ReadInfoList(std::string_view list, AudioHeader& header) {
  if (list.substr(0, 4) != "INFO") return;
  for (std::size_t at = 4; list.size() - at >= 8;) {
    const std::string_view id = list.substr(at, 4);
    const std::uint64_t length = LittleEndianAt(list, at + 4, 4);
    at += 8;
    if (length > list.size() - at) return;
    const std::string_view text = list.substr(at, static_cast<std::size_t>(length));
    if (id == "INAM") header.title = TagText(text);
    if (id == "IART") header.artist = TagText(text);
    at += static_cast<std::size_t>(length + (length & 1));
  }
}

constexpr int kWavePcm = 1, kWaveFloat = 3, kWaveAlaw = 6, kWaveMulaw = 7, kWaveExtensible = 0xfffe;

}  // namespace

std::optional<AudioHeader> ReadWavHeader(const ReadBytesAt& read, std::int64_t size) {
  const std::string form = read(0, 12);
  if (form.size() < 12 || form.substr(0, 4) != "RIFF" || form.substr(8, 4) != "WAVE") return std::nullopt;
  AudioHeader header;
  std::optional<std::string> format;
  std::optional<std::int64_t> data_bytes;
  bool id3 = false;
  const bool walked = WalkChunks(read, size, false, [&](const Chunk& chunk) {
    if (chunk.id == "fmt ") format = SmallChunk(read, size, chunk, 1024);
    if (chunk.id == "LIST") {
      if (auto list = SmallChunk(read, size, chunk)) ReadInfoList(*list, header);
    }
    if (chunk.id == "id3 " || chunk.id == "ID3 ") id3 = true;
    if (chunk.id == "data") {
      // Written to a pipe, a WAV cannot go back to say how long its data
      // is; one cut short holds less than it says. Both end with the file.
      const std::int64_t held = size - chunk.at;
      if (chunk.size == 0 && held > 0) return false;  // decoders disagree on these: leave it to one
      data_bytes = chunk.size == 0xffffffff || chunk.size > held ? held : chunk.size;
      return chunk.size <= held;
    }
    return true;
  });
  if (!walked || !format || format->size() < 16 || !data_bytes) return std::nullopt;
  int tag = static_cast<int>(LittleEndianAt(*format, 0, 2));
  if (tag == kWaveExtensible && format->size() >= 26) tag = static_cast<int>(LittleEndianAt(*format, 24, 2));
  const auto channels = static_cast<std::int64_t>(LittleEndianAt(*format, 2, 2));
  const auto rate = static_cast<std::int64_t>(LittleEndianAt(*format, 4, 4));
  const auto block = static_cast<std::int64_t>(LittleEndianAt(*format, 12, 2));
  const auto bits = static_cast<std::int64_t>(LittleEndianAt(*format, 14, 2));
  const bool plain = tag == kWavePcm || tag == kWaveFloat || tag == kWaveAlaw || tag == kWaveMulaw;
  // Every frame the same size: one sample of each channel, whole bytes each.
  if (!plain || channels <= 0 || rate <= 0 || bits <= 0 || block != channels * ((bits + 7) / 8)) return std::nullopt;
  header.rate = rate;
  header.frames = *data_bytes / block;
  // An ID3 chunk's tags are a tag reader's business, and win where they
  // name the track.
  header.tags_read = !id3;
  return header;
}

namespace {

// An AIFF rate: an 80-bit IEEE extended number, which must be a whole one.
std::optional<std::int64_t> ExtendedRate(std::string_view bytes) {
  const auto exponent = static_cast<int>(BigEndianAt(bytes, 0, 2) & 0x7fff) - 16383;
  const std::uint64_t mantissa = BigEndianAt(bytes, 2, 8);
  if ((BigEndianAt(bytes, 0, 2) & 0x8000) != 0 || exponent < 0 || exponent > 30) return std::nullopt;
  const int fraction_bits = 63 - exponent;
  if ((mantissa & ((std::uint64_t{1} << fraction_bits) - 1)) != 0) return std::nullopt;
  return static_cast<std::int64_t>(mantissa >> fraction_bits);
}

// Bytes per sample of the AIFF-C encodings whose frames are all one size.
std::int64_t AifcSampleBytes(std::string_view compression, std::int64_t bits) {
  struct Encoding {
    std::string_view id;
    std::int64_t bytes;  // 0: those of the sample size
  };
  constexpr std::array kEncodings{Encoding{"NONE", 0}, Encoding{"twos", 0}, Encoding{"sowt", 0}, Encoding{"raw ", 0},
                                  Encoding{"in24", 3}, Encoding{"in32", 4}, Encoding{"fl32", 4}, Encoding{"FL32", 4},
                                  Encoding{"fl64", 8}, Encoding{"FL64", 8}, Encoding{"ulaw", 1}, Encoding{"ULAW", 1},
                                  Encoding{"alaw", 1}, Encoding{"ALAW", 1}};
  for (const Encoding& encoding : kEncodings) {
    if (compression == encoding.id) return encoding.bytes != 0 ? encoding.bytes : (bits + 7) / 8;
  }
  return 0;
}

}  // namespace

std::optional<AudioHeader> ReadAiffHeader(const ReadBytesAt& read, std::int64_t size) {
  const std::string form = read(0, 12);
  if (form.size() < 12 || form.substr(0, 4) != "FORM") return std::nullopt;
  const bool compressed = form.substr(8, 4) == "AIFC";
  if (!compressed && form.substr(8, 4) != "AIFF") return std::nullopt;
  AudioHeader header;
  std::optional<std::string> common;
  std::optional<std::int64_t> data_bytes;
  bool id3 = false;
  const bool walked = WalkChunks(read, size, true, [&](const Chunk& chunk) {
    if (chunk.id == "COMM") common = SmallChunk(read, size, chunk, 1024);
    if (chunk.id == "NAME") {
      if (auto text = SmallChunk(read, size, chunk)) header.title = TagText(*text);
    }
    if (chunk.id == "AUTH") {
      if (auto text = SmallChunk(read, size, chunk)) header.artist = TagText(*text);
    }
    if (chunk.id == "ID3 " || chunk.id == "id3 ") id3 = true;
    if (chunk.id == "SSND" && chunk.size >= 8) {
      const std::string offset = read(chunk.at, 4);
      if (offset.size() < 4) return false;
      // The data, after its 8-byte head and the offset it gives, up to the
      // chunk's end or the file's, whichever is first.
      const std::int64_t end = std::min(chunk.at + chunk.size, size);
      data_bytes = std::max<std::int64_t>(0, end - chunk.at - 8 - static_cast<std::int64_t>(BigEndianAt(offset, 0, 4)));
    }
    return true;
  });
  if (!walked || !common || common->size() < (compressed ? 22u : 18u)) return std::nullopt;
  const auto channels = static_cast<std::int64_t>(BigEndianAt(*common, 0, 2));
  const auto frames = static_cast<std::int64_t>(BigEndianAt(*common, 2, 4));
  const auto bits = static_cast<std::int64_t>(BigEndianAt(*common, 6, 2));
  const std::optional<std::int64_t> rate = ExtendedRate(std::string_view(*common).substr(8, 10));
  const std::int64_t sample_bytes = compressed ? AifcSampleBytes(std::string_view(*common).substr(18, 4), bits)
                                               : (bits + 7) / 8;
  if (!rate || *rate <= 0 || channels <= 0 || sample_bytes <= 0) return std::nullopt;
  if (!data_bytes) data_bytes = 0;  // no SSND chunk: no sound, as for a file of no frames
  if (frames > 0 && *data_bytes == 0) return std::nullopt;
  header.rate = *rate;
  header.frames = std::min(frames, *data_bytes / (channels * sample_bytes));
  // An ID3 chunk's tags are a tag reader's business, and win where they
  // name the track.
  header.tags_read = !id3;
  return header;
}

std::optional<AudioHeader> ReadFlacHeader(const ReadBytesAt& read, std::int64_t size) {
  const std::optional<FlacMetadata> metadata = ReadFlacMetadata(read, size);
  if (!metadata) return std::nullopt;
  AudioHeader header;
  header.rate = metadata->rate;
  // STREAMINFO's total, where the last frame ends there: a file cut short
  // (a copy or a download that stopped) is left to a decode to count.
  constexpr std::int64_t kTailBytes = 1 << 15;  // more than a frame of CD audio compresses to
  const std::int64_t from = std::max<std::int64_t>(0, size - kTailBytes);
  const std::optional<std::int64_t> end = FlacEndByLastFrame(read(from, static_cast<std::size_t>(size - from)), *metadata);
  if (metadata->total > 0 && (!end || *end == metadata->total)) header.frames = metadata->total;
  if (metadata->total > 0 && !header.frames) header.stated_frames = metadata->total;
  header.tags_read = true;
  header.title = CommentField(metadata->comments, "TITLE");
  header.artist = CommentField(metadata->comments, "ARTIST");
  return header;
}

// ---- Ogg ----

namespace {

constexpr std::size_t kPageHead = 27;
// The largest page: its head, 255 lacing values, 255 segments of 255 bytes.
constexpr std::int64_t kMostPageBytes = kPageHead + 255 + 255 * 255;
// The comment packet may hold cover pictures; one larger is not read.
constexpr std::size_t kMostCommentBytes = std::size_t{16} << 20;

// The CRC of Ogg pages: polynomial 0x04c11db7, not reflected, from 0.
std::uint32_t OggCrc(std::string_view bytes) {
  std::uint32_t crc = 0;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(byte)) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

struct Page {
  std::int64_t granule = -1;
  std::uint32_t serial = 0;
  bool first = false;       // the stream's first page
  std::int64_t bytes = 0;   // the whole page
  std::vector<std::string_view> segments;  // each packet's part on this page, its end marked below
  std::vector<bool> ends;   // whether the part ends its packet
};

// The page at the start of `bytes`, when it is one whose checksum holds.
std::optional<Page> ParsePage(std::string_view bytes) {
  if (bytes.size() < kPageHead || bytes.substr(0, 4) != "OggS" || bytes[4] != 0) return std::nullopt;
  const std::size_t lacing = static_cast<unsigned char>(bytes[26]);
  if (bytes.size() < kPageHead + lacing) return std::nullopt;
  std::size_t body = 0;
  for (std::size_t i = 0; i < lacing; ++i) body += static_cast<unsigned char>(bytes[kPageHead + i]);
  const std::size_t length = kPageHead + lacing + body;
  if (bytes.size() < length) return std::nullopt;
  std::string copy(bytes.substr(0, length));
  copy.replace(22, 4, 4, '\0');
  if (OggCrc(copy) != LittleEndianAt(bytes, 22, 4)) return std::nullopt;
  Page page;
  page.granule = static_cast<std::int64_t>(LittleEndianAt(bytes, 6, 8));
  page.serial = static_cast<std::uint32_t>(LittleEndianAt(bytes, 14, 4));
  page.first = (static_cast<unsigned char>(bytes[5]) & 0x02) != 0;
  page.bytes = static_cast<std::int64_t>(length);
  // Lacing values: a packet's part runs until a value below 255.
  std::size_t at = kPageHead + lacing, part = 0;
  for (std::size_t i = 0; i < lacing; ++i) {
    const std::size_t value = static_cast<unsigned char>(bytes[kPageHead + i]);
    part += value;
    if (value < 255 || i + 1 == lacing) {
      page.segments.push_back(bytes.substr(at, part));
      page.ends.push_back(value < 255);
      at += part;
      part = 0;
    }
  }
  return page;
}

// The first two packets of the stream that starts the file: its
// identification header and its comments. Nothing where they cannot be read.
std::optional<std::pair<std::string, std::string>> FirstPackets(const ReadBytesAt& read, std::int64_t size,
                                                                std::uint32_t& serial) {
  std::vector<std::string> packets(1);
  std::int64_t at = 0;
  bool have_serial = false;
  while (at < size) {
    const std::string bytes = read(at, static_cast<std::size_t>(std::min(kMostPageBytes, size - at)));
    const std::optional<Page> page = ParsePage(bytes);
    if (!page) return std::nullopt;
    at += page->bytes;
    if (!have_serial) {
      if (!page->first) return std::nullopt;
      serial = page->serial;
      have_serial = true;
    }
    if (page->serial != serial) continue;  // another stream multiplexed with it
    for (std::size_t i = 0; i < page->segments.size(); ++i) {
      packets.back() += page->segments[i];
      if (packets.back().size() > kMostCommentBytes) return std::nullopt;
      if (!page->ends[i]) continue;
      if (packets.size() == 2) return std::pair{packets[0], packets[1]};
      packets.emplace_back();
    }
  }
  return std::nullopt;
}

// The granule position of the last page of stream `serial` near the file's
// end. Nothing where the file ends with another stream's pages.
std::optional<std::int64_t> LastGranule(const ReadBytesAt& read, std::int64_t size, std::uint32_t serial) {
  const std::int64_t from = std::max<std::int64_t>(0, size - 2 * kMostPageBytes);
  const std::string tail = read(from, static_cast<std::size_t>(size - from));
  // From the end back: the last page that is one (its checksum holds; the
  // bytes "OggS" may also stand inside a packet) and is of this stream.
  std::size_t at = tail.size();
  while (at > 0 && (at = tail.rfind("OggS", at - 1)) != std::string::npos) {
    const std::optional<Page> page = ParsePage(std::string_view(tail).substr(at));
    if (page && page->serial == serial && page->granule != -1) return page->granule;
  }
  return std::nullopt;
}

}  // namespace

std::optional<AudioHeader> ReadOggHeader(const ReadBytesAt& read, std::int64_t size) {
  std::uint32_t serial = 0;
  const auto packets = FirstPackets(read, size, serial);
  if (!packets) return std::nullopt;
  const std::string_view id = packets->first, comments = packets->second;
  AudioHeader header;
  std::int64_t skip = 0;
  std::optional<std::vector<std::string>> entries;
  if (id.size() >= 16 && id.substr(0, 7) == "\x01vorbis") {
    header.rate = static_cast<std::int64_t>(LittleEndianAt(id, 12, 4));
    if (comments.substr(0, 7) == "\x03vorbis") entries = ParseVorbisComment(comments.substr(7));
  } else if (id.size() >= 19 && id.substr(0, 8) == "OpusHead") {
    // Opus always decodes at 48 kHz; the first samples are the encoder's.
    header.rate = 48000;
    skip = static_cast<std::int64_t>(LittleEndianAt(id, 10, 2));
    if (comments.substr(0, 8) == "OpusTags") entries = ParseVorbisComment(comments.substr(8));
  } else if (id.size() >= 51 && id.substr(0, 5) == "\x7f" "FLAC" && id.substr(9, 4) == "fLaC") {
    // The mapping's head, then "fLaC" and the STREAMINFO block.
    header.rate = static_cast<std::int64_t>(BigEndianAt(id, 17 + 10, 8) >> 44);
    if (!comments.empty() && (static_cast<unsigned char>(comments[0]) & 0x7f) == 4) {
      entries = ParseVorbisComment(comments.substr(4));
    }
  } else {
    return std::nullopt;
  }
  const std::optional<std::int64_t> granule = LastGranule(read, size, serial);
  if (header.rate <= 0 || !granule || *granule < 0) return std::nullopt;
  header.frames = std::max<std::int64_t>(0, *granule - skip);
  header.tags_read = true;
  if (entries) {
    header.title = CommentField(*entries, "TITLE");
    header.artist = CommentField(*entries, "ARTIST");
  }
  return header;
}

}  // namespace dubsort
