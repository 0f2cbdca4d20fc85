/*
 * Checks the structure of a Nero image from its last bytes before a library reads it, refusing
 * what that library could not take. CheckNrgStructure finds the footer, follows its offset to the
 * first chunk and walks the chunks up to END!, handing each one to Chunk, which picks the check
 * for its id. A Walk carries what later chunks depend on: where the track data ends, the number of
 * tracks and the ids already met. The first fault ends the walk with a Refusal naming it; an empty
 * Refusal means that all checks passed.
 */
#include "formats/nrg_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "formats/byte_fields.h"
#include "program/failures.h"

namespace dubsort {
namespace {

// Packs four letters with the first one highest, the order in which BigEndianAt reads an id from
// the file, so the two compare as numbers. Being constexpr, it can also stand in case labels; the
// array of 5 is four letters and the closing null.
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

// Lives for one pass over the chunks. `data_end` is set before the pass, and `tracks` has to be
// filled by a track list before DaoChunk can use it.
struct Walk {
  std::int64_t data_end = 0;  // where the chunks begin: no track data beyond
  std::int64_t tracks = 0;    // from the track list, once seen
  bool seen_list = false;
  std::vector<std::uint32_t> seen;  // the library keeps one of each chunk
};

Refusal Bad(const std::string& what) { return Refuse(kUnknownMedium, what); }

// Ids come from the file, so a byte outside printable ASCII becomes "?" and cannot spoil the
// message.
std::string IdText(std::uint32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(id >> shift & 0xFF);
    text += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

// A CUES / CUEX list: pairs of 8-byte entries (index 0 and index 1 of each
// track) after a lead-in entry.
Refusal CueList(std::string_view data, bool extended, Walk& walk) {
  const std::string name = extended ? "CUEX" : "CUES";
  const std::int64_t entries = static_cast<std::int64_t>(data.size()) / 8;
  // One track takes four entries and each further track two more, so the count is even and at
  // least 4.
  if (data.size() % 8 != 0 || entries < 4 || entries % 2 != 0) {
    return Bad(name + " of " + std::to_string(data.size()) + " bytes: no list of a lead-in and whole tracks");
  }
  std::int64_t tracks = 0;
  std::int64_t last = -1;
  // Holds `tracks` by reference, so each message names the track that the loop has reached,
  // counted from 1.
  auto track_bad = [&](const std::string& what) { return Bad(name + " track " + std::to_string(tracks + 1) + ": " + what); };
  if (extended) {
    // The lead-in's address is -150 and the pairs start at entry 2.
    if (static_cast<std::int32_t>(BigEndianAt(data, 4, 4)) != -150) return Bad("CUEX: the lead-in is not at -150");
    // Six entries give the pairs 2-3 and 4-5, two tracks. The first entry of a pair gives the
    // track's start and the second its end, which is why their track bytes have to differ.
    for (std::int64_t i = 2; i + 1 < entries; i += 2, ++tracks) {
      const auto at = static_cast<std::size_t>(i * 8);
      const int format = static_cast<unsigned char>(data[at + 2]) >> 4;
      if (format != 0 && format != 1) return track_bad("an entry of unknown form");
      if (data[at + 1] == data[at + 9]) return track_bad("no index 1 after its index 0");
      const auto start = static_cast<std::int32_t>(BigEndianAt(data, at + 4, 4));
      const auto end = static_cast<std::int32_t>(BigEndianAt(data, at + 12, 4));
      // `last` begins at -1, so the first track may start at 0 but not below; after that each
      // start has to be greater than the one before.
      if (start <= last) return track_bad("starts at " + std::to_string(start) + ", not after the track before");
      if (end <= start) return track_bad("ends at " + std::to_string(end) + ", not after its start");
      // Measured in blocks of 2336 bytes: with 2336000 bytes of data an end of 1000 passes and
      // 1001 does not.
      if (end > walk.data_end / 2336) return track_bad("ends past the image's data");
      last = start;
    }
  } else {
    // Here the pairs begin right after the lead-in: six entries give 1-2 and 3-4, and the last
    // entry is left over. Both entries of a pair carry the same track byte, and the second one's
    // address field is taken as a count.
    for (std::int64_t i = 1; i + 1 < entries; i += 2, ++tracks) {
      const auto at = static_cast<std::size_t>(i * 8);
      if (data[at + 1] != data[at + 9]) return track_bad("index 0 and index 1 of different tracks");
      if ((static_cast<unsigned char>(data[at + 2]) >> 4) != 0) return track_bad("an entry of unknown form");
      const auto start = static_cast<std::int32_t>(BigEndianAt(data, at + 4, 4));
      const auto count = static_cast<std::int32_t>(BigEndianAt(data, at + 12, 4));
      if (start <= last) return track_bad("starts at " + std::to_string(start) + ", not after the track before");
      if (count <= 0) return track_bad("of no length");
      // Widened to 64 bits first, since doubling a large count would overflow 32. A start of 0 and
      // a count of 100 need (150 + 200) * 2336 = 817600 bytes.
      if ((std::int64_t{start} + 150 + 2 * std::int64_t{count}) * 2336 > walk.data_end) {
        return track_bad("ends past the image's data");
      }
      last = start;
    }
  }
  walk.tracks = tracks;
  if (tracks > kMostTracks) return Bad(name + ": more than 99 tracks");
  return {};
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
      // Known in an ETNF list alone; the 0 for ETN2 makes TrackList refuse the track.
      return extended ? 0 : 2336;
    default:
      return 0;
  }
}

// An ETNF / ETN2 list: one entry a track of its data's offset and length in
// the file, its mode and its first sector.
Refusal TrackList(std::string_view data, bool extended, Walk& walk) {
  const std::string name = extended ? "ETN2" : "ETNF";
  const std::int64_t size = extended ? 32 : 20;
  // An empty list needs its own test, as 0 is a multiple of any entry size.
  if (data.empty() || static_cast<std::int64_t>(data.size()) % size != 0) {
    return Bad(name + " of " + std::to_string(data.size()) + " bytes: no list of whole " + std::to_string(size) +
               "-byte tracks");
  }
  const std::int64_t tracks = static_cast<std::int64_t>(data.size()) / size;
  if (tracks > kMostTracks) return Bad(name + ": more than 99 tracks");
  std::int64_t next_offset = 0, last_sector = -1;
  for (std::int64_t i = 0; i < tracks; ++i) {
    const auto at = static_cast<std::size_t>(i * size);
    // ETNF keeps offset, length, mode and sector in 4 bytes each, at 0, 4, 8 and 12. ETN2 widens
    // the first two to 8 bytes, which moves mode to 16 and sector to 20.
    const std::uint64_t offset = BigEndianAt(data, at, extended ? 8 : 4);
    const std::uint64_t length = BigEndianAt(data, at + (extended ? 8 : 4), extended ? 8 : 4);
    const auto mode = static_cast<std::uint32_t>(BigEndianAt(data, at + (extended ? 16 : 8), 4));
    const std::uint64_t sector = BigEndianAt(data, at + (extended ? 20 : 12), 4);
    const std::int64_t block = ModeBlock(mode, extended);
    const std::string track = name + " track " + std::to_string(i + 1) + ": ";
    if (block == 0) return Bad(track + "mode " + std::to_string(mode) + " is none the library reads");
    // The library keeps these in 32 bits and wants whole blocks that agree.
    if (offset > 0xFFFFFFFFu || length > 0xFFFFFFFFu) return Bad(track + "beyond the 4 GB the library reads");
    // The block is known not to be 0 by now, so the remainder can be taken.
    if (length == 0 || length % static_cast<std::uint64_t>(block) != 0) {
      return Bad(track + std::to_string(length) + " bytes, no whole number of its " + std::to_string(block) + "-byte blocks");
    }
    // Sector and offset have to name the same place: in mode 0, with blocks of 2048 bytes, sector
    // 300 belongs to offset 614400.
    if (sector > 0x7FFFFFFFu || static_cast<std::uint32_t>(sector * static_cast<std::uint64_t>(block)) != offset) {
      return Bad(track + "sector " + std::to_string(sector) + " does not lie at its offset " + std::to_string(offset));
    }
    // A gap between tracks is allowed, but neither the offset nor the sector may fall back into
    // the track before. The -1 lets the first track start at sector 0.
    if (static_cast<std::int64_t>(offset) < next_offset || static_cast<std::int64_t>(sector) <= last_sector) {
      return Bad(track + "overlaps the track before");
    }
    // Both values are below 4 GB here, so their sum cannot overflow.
    if (static_cast<std::int64_t>(offset + length) > walk.data_end) return Bad(track + "runs past the image's data");
    next_offset = static_cast<std::int64_t>(offset + length);
    // The last sector the track fills: 4096 bytes in blocks of 2048 from sector 300 end in 301.
    last_sector = static_cast<std::int64_t>(sector + length / static_cast<std::uint64_t>(block) - 1);
  }
  walk.tracks = tracks;
  return {};
}

Refusal DaoChunk(std::string_view data, bool extended, const Walk& walk) {
  const std::string name = extended ? "DAOX" : "DAOI";
  // The length needed depends on the number of tracks, so the track list has to come earlier in
  // the file than this chunk.
  if (!walk.seen_list || walk.tracks < 1) return Bad(name + " before the track list");
  // The library reads the first track's entry and one per track it knows.
  const std::int64_t needed = kDaoHeader + (extended ? kDaoxEntry : kDaoiEntry) * walk.tracks;
  // Three tracks need 22 + 3 * 30 = 112 bytes as DAOI and 22 + 3 * 42 = 148 as DAOX. Longer data
  // is let through.
  if (static_cast<std::int64_t>(data.size()) < needed) {
    return Bad(name + " of " + std::to_string(data.size()) + " bytes, too short for " + std::to_string(walk.tracks) +
               " tracks");
  }
  return {};
}

Refusal Chunk(std::uint32_t id, std::string_view data, Walk& walk) {
  switch (id) {
    case Id("CUES"):
    case Id("CUEX"):
    case Id("ETNF"):
    case Id("ETN2"): {
      // One flag serves all four kinds of list, so a CUES followed by an ETNF is refused although
      // their ids differ.
      if (walk.seen_list) return Bad("a second track list, " + IdText(id));  // the library takes one list
      walk.seen_list = true;
      if (id == Id("CUES") || id == Id("CUEX")) return CueList(data, id == Id("CUEX"), walk);
      return TrackList(data, id == Id("ETN2"), walk);
    }
    case Id("DAOI"):
    case Id("DAOX"):
      return DaoChunk(data, id == Id("DAOX"), walk);
    case Id("SINF"):
    case Id("MTYP"):
      if (data.size() == 4) return {};
      return Bad(IdText(id) + " of " + std::to_string(data.size()) + " bytes, not 4");
    case Id("CDTX"):
      if (static_cast<std::int64_t>(data.size()) % kCdTextPack == 0) return {};
      return Bad("CDTX of " + std::to_string(data.size()) + " bytes, no whole number of 18-byte packs");
    case Id("NERO"):
    case Id("NER5"):
      return Bad("a footer, " + IdText(id) + ", among the chunks");
    default:
      return {};  // a chunk the library passes over, as later Nero versions write them
  }
}

}  // namespace

Refusal CheckNrgStructure(std::int64_t file_size, std::string_view tail) {
  // 12 bytes is the longer of the two footers. The code below steps back that far from the end of
  // the tail, which therefore has to hold as many.
  if (file_size < 12) return Bad("too short for a Nero image");
  // File positions become positions in `tail` by subtracting tail_start, which holds only if the
  // tail ends exactly where the file does.
  if (static_cast<std::int64_t>(tail.size()) != std::min<std::int64_t>(file_size, kNrgTailBytes)) {
    return Bad("the end read is not the image's last " + std::to_string(kNrgTailBytes) + " bytes");
  }
  const std::int64_t tail_start = file_size - static_cast<std::int64_t>(tail.size());
  std::int64_t chunks = 0, footer = 0;
  const std::size_t last = tail.size() - 12;
  // The NERO footer is 8 bytes, an id and a 4-byte offset, so its id lies 4 bytes into the last
  // 12; NER5 has an 8-byte offset and fills all 12.
  if (BigEndianAt(tail, last + 4, 4) == Id("NERO")) {
    chunks = static_cast<std::int64_t>(BigEndianAt(tail, last + 8, 4));
    footer = 8;
  } else if (BigEndianAt(tail, last, 4) == Id("NER5")) {
    const std::uint64_t offset = BigEndianAt(tail, last + 4, 8);
    // Tested while unsigned: an offset with its top bit set would turn negative in the cast.
    if (offset > static_cast<std::uint64_t>(file_size)) return Bad("its footer points past the end of the image");
    chunks = static_cast<std::int64_t>(offset);
    footer = 12;
  } else {
    return Bad("no Nero footer (NERO or NER5) at its end");
  }
  if (chunks > file_size - footer) return Bad("its footer points past the end of the image");
  // Chunks that start before the tail are not in memory, and their position in it would be
  // negative.
  if (chunks < tail_start) {
    return Bad("its chunks start more than " + std::to_string(kNrgTailBytes) + " bytes before its end");
  }

  Walk walk;
  walk.data_end = chunks;
  std::int64_t at = chunks;
  const std::int64_t end = file_size - footer;
  while (true) {
    // A chunk starts with 8 bytes, its id and its length; fewer before the footer cannot hold even
    // END!.
    if (end - at < 8) return Bad("its chunks end without an END! chunk");
    const auto offset = static_cast<std::size_t>(at - tail_start);
    const auto id = static_cast<std::uint32_t>(BigEndianAt(tail, offset, 4));
    const auto length = static_cast<std::int64_t>(BigEndianAt(tail, offset + 4, 4));
    // Leaves the loop before the length is looked at, so neither END!'s length nor anything
    // between it and the footer is checked.
    if (id == Id("END!")) break;
    // `at` stays at or below `end`, so what is left is not negative, and the substr below stays
    // within the chunks.
    if (length > end - at - 8) return Bad(IdText(id) + " of " + std::to_string(length) + " bytes runs past the footer");
    // Holds for ids that Chunk passes over too, since each one is recorded before it is looked at.
    if (std::find(walk.seen.begin(), walk.seen.end(), id) != walk.seen.end()) return Bad("two " + IdText(id) + " chunks");
    walk.seen.push_back(id);
    if (Refusal wrong = Chunk(id, tail.substr(offset + 8, static_cast<std::size_t>(length)), walk)) return wrong;
    // Moves on by at least 8 bytes even for an empty chunk, so the walk comes to an end.
    at += 8 + length;
  }
  if (!walk.seen_list) return Bad("no track list (CUES, CUEX, ETNF or ETN2)");
  if (walk.tracks < 1) return Bad("a track list of no track");
  return {};
}

}  // namespace dubsort
