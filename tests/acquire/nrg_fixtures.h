#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace dubsort::testing {

// Nero images made byte by byte, big-endian as the format is.
inline std::string BigEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) text += static_cast<char>(value >> (8 * i) & 0xFF);
  return text;
}

inline std::string NrgChunk(const std::string& id, const std::string& data) {
  return id + BigEndian(data.size(), 4) + data;
}

// A CUEX list for audio tracks starting at `starts` (sectors) and ending at
// `lead_out`: the lead-in entry, then index 0 and 1 of each track as the
// library pairs them.
inline std::string CuexList(const std::vector<std::int32_t>& starts, std::int32_t lead_out) {
  auto entry = [](int type, int track, int control, std::int32_t lsn) {
    return std::string{static_cast<char>(type), static_cast<char>(track), static_cast<char>(control), '\0'} +
           BigEndian(static_cast<std::uint32_t>(lsn), 4);
  };
  std::string list = entry(0x41, 0, 0, -150) + entry(0x41, 1, 0, -150);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const bool last = i + 1 == starts.size();
    list += entry(0x01, static_cast<int>(i) + 1, 0x01, starts[i]);
    list += entry(0x01, last ? 0xAA : static_cast<int>(i) + 2, 0, last ? lead_out : starts[i + 1]);
  }
  return list;
}

// A DAOX chunk's data for `tracks` audio tracks.
inline std::string DaoxData(int tracks) {
  std::string data = std::string(4, '\0') + std::string(13, '0') + std::string(3, '\0') +
                     std::string{'\1', static_cast<char>(tracks)};
  for (int i = 0; i < tracks; ++i) {
    // ISRC, sector size, mode (7: audio), three unknown bytes, then index 0,
    // index 1 and the end as 64-bit offsets.
    data += std::string(12, '\0') + BigEndian(2352, 2) + std::string{'\7', '\0', '\0', '\0'} + std::string(24, '\0');
  }
  return data;
}

// A version 2 image ("NER5") of `chunks` after `data_sectors` sectors of silence.
inline std::string NrgVersion2(std::int32_t data_sectors, const std::string& chunks) {
  const std::string data(static_cast<std::size_t>(data_sectors) * 2352, '\0');
  return data + chunks + "NER5" + BigEndian(data.size(), 8);
}

// A well-formed version 2 audio image of tracks starting at `starts`.
inline std::string AudioNrg(const std::vector<std::int32_t>& starts, std::int32_t lead_out) {
  return NrgVersion2(lead_out, NrgChunk("CUEX", CuexList(starts, lead_out)) +
                                   NrgChunk("DAOX", DaoxData(static_cast<int>(starts.size()))) +
                                   NrgChunk("SINF", BigEndian(1, 4)) + NrgChunk("MTYP", BigEndian(1, 4)) +
                                   NrgChunk("END!", ""));
}

// A version 1 image ("NERO") of `chunks` after `data` bytes.
inline std::string NrgVersion1(const std::string& data, const std::string& chunks) {
  return data + chunks + std::string(4, '\0') + "NERO" + BigEndian(data.size(), 4);
}

// The block of an ETNF track mode: 7 audio, 0 and 2 data of 2048 bytes, the
// rest (3, 6, 0x20) mode 2 of 2336.
inline std::uint32_t EtnfBlock(std::uint32_t mode) { return mode == 7 ? 2352 : mode == 0 || mode == 2 ? 2048 : 2336; }

// An ETNF list entry: the track's offset and length in bytes, its mode and
// its first sector.
inline std::string EtnfEntry(std::uint32_t offset, std::uint32_t length, std::uint32_t mode, std::uint32_t sector) {
  return BigEndian(offset, 4) + BigEndian(length, 4) + BigEndian(mode, 4) + BigEndian(sector, 4) + BigEndian(0, 4);
}

// A version 1 image ("NERO") with an ETNF list of tracks of `lengths`
// sectors in `mode` (audio by default).
inline std::string EtnfNrg(const std::vector<std::int32_t>& lengths, std::uint32_t mode = 7) {
  const std::uint32_t block = EtnfBlock(mode);
  std::string list;
  std::uint32_t offset = 0, sector = 0;
  for (std::int32_t length : lengths) {
    list += EtnfEntry(offset, static_cast<std::uint32_t>(length) * block, mode, sector);
    offset += static_cast<std::uint32_t>(length) * block;
    sector += static_cast<std::uint32_t>(length);
  }
  return NrgVersion1(std::string(offset, '\0'), NrgChunk("ETNF", list) + NrgChunk("END!", ""));
}

// A CUES list (version 1): a lead-in entry, then for each track an entry
// of its start and one of its sectors in pairs of 2336-byte blocks, as the
// library reads them.
inline std::string CuesList(const std::vector<std::pair<std::int32_t, std::int32_t>>& tracks) {
  auto entry = [](int track, int index, std::int32_t value) {
    return std::string{'\x41', static_cast<char>(track), static_cast<char>(index), '\0'} +
           BigEndian(static_cast<std::uint32_t>(value), 4);
  };
  std::string list = entry(0, 0, -150);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    list += entry(static_cast<int>(i) + 1, 0, tracks[i].first) + entry(static_cast<int>(i) + 1, 1, tracks[i].second);
  }
  // The library pairs the entries after the lead-in; the last one is the lead-out's.
  return list + entry(0xAA, 1, 0);
}

// A version 1 image with a CUES list of tracks {start, pairs of blocks},
// its data long enough for them.
inline std::string CuesNrg(const std::vector<std::pair<std::int32_t, std::int32_t>>& tracks) {
  std::int64_t end = 0;
  for (const auto& [start, pairs] : tracks) end = std::max<std::int64_t>(end, (start + 150 + 2 * std::int64_t{pairs}) * 2336);
  return NrgVersion1(std::string(static_cast<std::size_t>(end), '\0'), NrgChunk("CUES", CuesList(tracks)) + NrgChunk("END!", ""));
}

}  // namespace dubsort::testing
