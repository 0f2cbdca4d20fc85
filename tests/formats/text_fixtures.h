#pragma once

#include <string>
#include <string_view>

namespace dubsort::testing {

// The bytes of `text` in UTF-16 after its byte order mark, as Windows
// programs write it.
inline std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace dubsort::testing
