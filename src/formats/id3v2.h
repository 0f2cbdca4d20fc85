#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dubsort {

inline constexpr std::size_t kId3v2HeaderBytes = 10;

// The bytes of the ID3v2 tag that `head` (a file's first bytes) starts:
// "ID3", two version bytes, flags, a 28-bit syncsafe size, and a 10-byte
// footer where the flags say so. 0 where `head` starts no such tag. Some
// programs put one before a FLAC stream, whose readers step over it.
inline std::int64_t Id3v2Length(std::string_view head) {
  if (head.size() < kId3v2HeaderBytes || head.substr(0, 3) != "ID3") return 0;
  std::int64_t size = 0;
  for (std::size_t i = 6; i < 10; ++i) {
    const auto byte = static_cast<unsigned char>(head[i]);
    if (byte & 0x80) return 0;
    size = size << 7 | byte;
  }
  const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
  return static_cast<std::int64_t>(kId3v2HeaderBytes) + size + (footer ? 10 : 0);
}

}  // namespace dubsort
