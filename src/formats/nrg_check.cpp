#include "formats/nrg_check.h"

#include <algorithm>
#include <vector>

#include "program/failures.h"

namespace dubsort {
namespace {

constexpr std::uint32_t Id(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr std::int64_t kMostTracks = 99;
constexpr std::int64_t kCdTextPack = 18;
constexpr std::int64_t kDaoHeader = 22;  // size, catalogue number, flags, first and last track
constexpr std::int64_t kDaoiEntry = 30;
constexpr std::int64_t kDaoxEntry = 42;

// Big-endian reads from the tail, which the caller has checked hold them.
std::uint64_t BigEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

struct Walk {
  std::int64_t data_end = 0;  // where the chunks begin: no track data beyond
  std::int64_t tracks = 0;    // from the track list, once seen
  bool seen_list = false;
  std::vector<std::uint32_t> seen;  // the library keeps one of each chunk
};

// A CUES / CUEX list: pairs of 8-byte entries (index 0 and index 1 of each
// track) after a lead-in entry.
bool CueList(std::string_view data, bool extended, Walk& walk) {
  const std::int64_t entries = static_cast<std::int64_t>(data.size()) / 8;
  if (data.size() % 8 != 0 || entries < 4) return false;
  std::int64_t tracks = 0;
  std::int64_t last = -1;
  if (extended) {
    // The lead-in's address is -150 and the pairs start at entry 2.
    if (static_cast<std::int32_t>(BigEndian(data, 4, 4)) != -150 || entries % 2 != 0) return false;
    for (std::int64_t i = 2; i + 1 < entries; i += 2, ++tracks) {
      const auto at = static_cast<std::size_t>(i * 8);
      const int format = static_cast<unsigned char>(data[at + 2]) >> 4;
      if ((format != 0 && format != 1) || data[at + 1] == data[at + 9]) return false;
      const auto start = static_cast<std::int32_t>(BigEndian(data, at + 4, 4));
      const auto end = static_cast<std::int32_t>(BigEndian(data, at + 12, 4));
      if (start <= last || end <= start || end > walk.data_end / 2336) return false;
      last = start;
    }
  } else {
    if (entries % 2 != 0) return false;
    for (std::int64_t i = 1; i + 1 < entries; i += 2, ++tracks) {
      const auto at = static_cast<std::size_t>(i * 8);
      if (data[at + 1] != data[at + 9] || (static_cast<unsigned char>(data[at + 2]) >> 4) != 0) return false;
      const auto start = static_cast<std::int32_t>(BigEndian(data, at + 4, 4));
      const auto count = static_cast<std::int32_t>(BigEndian(data, at + 12, 4));
      if (start <= last || count <= 0 || (std::int64_t{start} + 150 + 2 * std::int64_t{count}) * 2336 > walk.data_end) {
        return false;
      }
      last = start;
    }
  }
  walk.tracks = tracks;
  return tracks >= 1 && tracks <= kMostTracks;
}

// Block sizes of the track modes the library knows; 0 for another.
std::int64_t ModeBlock(std::uint32_t mode, bool extended) {
  switch (mode) {
    case 0:
    case 2:
      return 2048;
    case 3:
      return 2336;
    case 7:
      return 2352;
    case 6:
    case 0x20:
      return extended ? 0 : 2336;
    default:
      return 0;
  }
}

// An ETNF / ETN2 list: one entry a track of its data's offset and length in
// the file, its mode and its first sector.
bool TrackList(std::string_view data, bool extended, Walk& walk) {
  const std::int64_t size = extended ? 32 : 20;
  if (data.empty() || static_cast<std::int64_t>(data.size()) % size != 0) return false;
  const std::int64_t tracks = static_cast<std::int64_t>(data.size()) / size;
  std::int64_t next_offset = 0, last_sector = -1;
  for (std::int64_t i = 0; i < tracks; ++i) {
    const auto at = static_cast<std::size_t>(i * size);
    const std::uint64_t offset = BigEndian(data, at, extended ? 8 : 4);
    const std::uint64_t length = BigEndian(data, at + (extended ? 8 : 4), extended ? 8 : 4);
    const auto mode = static_cast<std::uint32_t>(BigEndian(data, at + (extended ? 16 : 8), 4));
    const std::uint64_t sector = BigEndian(data, at + (extended ? 20 : 12), 4);
    const std::int64_t block = ModeBlock(mode, extended);
    // The library keeps these in 32 bits and wants whole blocks that agree.
    if (block == 0 || offset > 0xFFFFFFFFu || length > 0xFFFFFFFFu || length == 0 ||
        length % static_cast<std::uint64_t>(block) != 0 || sector > 0x7FFFFFFFu ||
        static_cast<std::uint32_t>(sector * static_cast<std::uint64_t>(block)) != offset) {
      return false;
    }
    if (static_cast<std::int64_t>(offset) < next_offset || static_cast<std::int64_t>(sector) <= last_sector ||
        static_cast<std::int64_t>(offset + length) > walk.data_end) {
      return false;
    }
    next_offset = static_cast<std::int64_t>(offset + length);
    last_sector = static_cast<std::int64_t>(sector + length / static_cast<std::uint64_t>(block) - 1);
  }
  walk.tracks = tracks;
  return tracks <= kMostTracks;
}

bool DaoChunk(std::string_view data, bool extended, const Walk& walk) {
  // The library reads the first track's entry and one per track it knows.
  const std::int64_t needed = kDaoHeader + (extended ? kDaoxEntry : kDaoiEntry) * walk.tracks;
  return walk.seen_list && walk.tracks >= 1 && static_cast<std::int64_t>(data.size()) >= needed;
}

bool Chunk(std::uint32_t id, std::string_view data, Walk& walk) {
  switch (id) {
    case Id("CUES"):
    case Id("CUEX"):
    case Id("ETNF"):
    case Id("ETN2"): {
      if (walk.seen_list) return false;  // the library takes one list
      walk.seen_list = true;
      if (id == Id("CUES") || id == Id("CUEX")) return CueList(data, id == Id("CUEX"), walk);
      return TrackList(data, id == Id("ETN2"), walk);
    }
    case Id("DAOI"):
    case Id("DAOX"):
      return DaoChunk(data, id == Id("DAOX"), walk);
    case Id("SINF"):
    case Id("MTYP"):
      return data.size() == 4;
    case Id("CDTX"):
      return static_cast<std::int64_t>(data.size()) % kCdTextPack == 0;
    case Id("NERO"):
    case Id("NER5"):
      return false;  // a footer inside the chunks
    default:
      return true;  // a chunk the library passes over, as later Nero versions write them
  }
}

}  // namespace

int CheckNrgStructure(std::int64_t file_size, std::string_view tail) {
  if (file_size < 12 || static_cast<std::int64_t>(tail.size()) != std::min<std::int64_t>(file_size, kNrgTailBytes)) {
    return kUnknownMedium;
  }
  const std::int64_t tail_start = file_size - static_cast<std::int64_t>(tail.size());
  std::int64_t chunks = 0, footer = 0;
  const std::size_t last = tail.size() - 12;
  if (BigEndian(tail, last + 4, 4) == Id("NERO")) {
    chunks = static_cast<std::int64_t>(BigEndian(tail, last + 8, 4));
    footer = 8;
  } else if (BigEndian(tail, last, 4) == Id("NER5")) {
    const std::uint64_t offset = BigEndian(tail, last + 4, 8);
    if (offset > static_cast<std::uint64_t>(file_size)) return kUnknownMedium;
    chunks = static_cast<std::int64_t>(offset);
    footer = 12;
  } else {
    return kUnknownMedium;
  }
  if (chunks < tail_start || chunks > file_size - footer) return kUnknownMedium;

  Walk walk;
  walk.data_end = chunks;
  std::int64_t at = chunks;
  const std::int64_t end = file_size - footer;
  while (true) {
    if (end - at < 8) return kUnknownMedium;  // no END! chunk
    const auto offset = static_cast<std::size_t>(at - tail_start);
    const auto id = static_cast<std::uint32_t>(BigEndian(tail, offset, 4));
    const auto length = static_cast<std::int64_t>(BigEndian(tail, offset + 4, 4));
    if (id == Id("END!")) break;
    if (length > end - at - 8) return kUnknownMedium;
    if (std::find(walk.seen.begin(), walk.seen.end(), id) != walk.seen.end()) return kUnknownMedium;
    walk.seen.push_back(id);
    if (!Chunk(id, tail.substr(offset + 8, static_cast<std::size_t>(length)), walk)) return kUnknownMedium;
    at += 8 + length;
  }
  return walk.seen_list && walk.tracks >= 1 ? 0 : kUnknownMedium;
}

}  // namespace dubsort
