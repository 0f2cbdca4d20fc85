#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dubsort {

// Fixed-width unsigned fields of outside bytes. The caller has checked that
// `bytes` holds them.
inline std::uint64_t LittleEndianAt(std::string_view bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

inline std::uint64_t BigEndianAt(std::string_view bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace dubsort
