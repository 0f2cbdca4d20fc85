#pragma once

#include <cstdint>
#include <string>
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

// A version 1 image ("NERO") with an ETNF list of audio tracks of `lengths` sectors.
inline std::string EtnfNrg(const std::vector<std::int32_t>& lengths) {
  std::string list;
  std::uint32_t offset = 0, sector = 0;
  for (std::int32_t length : lengths) {
    list += BigEndian(offset, 4) + BigEndian(static_cast<std::uint32_t>(length) * 2352, 4) + BigEndian(7, 4) +
            BigEndian(sector, 4) + BigEndian(0, 4);
    offset += static_cast<std::uint32_t>(length) * 2352;
    sector += static_cast<std::uint32_t>(length);
  }
  const std::string data(offset, '\0');
  return data + NrgChunk("ETNF", list) + NrgChunk("END!", "") + std::string(4, '\0') + "NERO" +
         BigEndian(data.size(), 4);
}

}  // namespace dubsort::testing
