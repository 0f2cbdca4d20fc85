/*
 * Decodes text of uncertain encoding into UTF-8, and tests or converts between single encodings.
 * TextAsUtf8 picks the way: a byte order mark decides first, then the legacy setting, then whether
 * the bytes pass IsUtf8. NextPoint is the strict UTF-8 reader behind IsUtf8 and Utf8AsWindows1252,
 * and AppendUtf8 is the writer that the decoders feed one code point at a time.
 */
#include "formats/text_encoding.h"

#include <array>
#include <cstdint>

namespace dubsort {
namespace {

// Valid text may hold this character too, so getting it from NextPoint proves no error; callers
// compare the position before and after instead.
constexpr char32_t kReplacement = U'\uFFFD';

// Windows-1252's bytes 0x80..0x9F; the rest of its upper half is ISO 8859-1.
constexpr std::array<char32_t, 32> kWindows1252High = {
    U'\u20AC', U'\u0081', U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U'\u008D', U'\u017D', U'\u008F',
    U'\u0090', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U'\u009D', U'\u017E', U'\u0178'};

char32_t Windows1252Point(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t{byte};
}

unsigned char Byte(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

// The code point of the well-formed UTF-8 sequence at `at`, advancing past
// it; U+FFFD, advancing by nothing, where there is none.
char32_t NextPoint(std::string_view text, std::size_t& at) {
  const unsigned char lead = Byte(text, at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t point = 0, least = 0;
  // The ranges leave out C0 and C1, which could start only overlong forms, and F5 upwards, which
  // would lie beyond U+10FFFF. The longer overlong forms fall to least: E0 80 80 gives 0, below
  // 0x800.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07u, least = 0x10000;
  } else {
    return kReplacement;
  }
  if (text.size() - at < length) return kReplacement;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = Byte(text, at + i);
    if ((next & 0xC0) != 0x80) return kReplacement;
    point = point << 6 | (next & 0x3Fu);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return kReplacement;
  at += length;
  return point;
}

std::string Utf16AsUtf8(std::string_view bytes, bool big_endian) {
  std::string text;
  text.reserve(bytes.size());
  auto unit = [&](std::size_t at) -> char32_t {
    const char32_t first = Byte(bytes, at), second = Byte(bytes, at + 1);
    return big_endian ? first << 8 | second : second << 8 | first;
  };
  std::size_t at = 0;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t point = unit(at);
    // A high surrogate needs a whole low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. Otherwise it becomes U+FFFD alone, and the next unit is read on its own.
    if (point >= 0xD800 && point <= 0xDBFF && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00), text);
        at += 2;
        continue;
      }
    }
    AppendUtf8(point >= 0xD800 && point <= 0xDFFF ? kReplacement : point, text);
  }
  if (at < bytes.size()) AppendUtf8(kReplacement, text);
  return text;
}

}  // namespace

// The size of the code point sets the number of bytes: U+20AC takes three, E2 82 AC. Surrogates
// and values beyond U+10FFFF are not tested for, so callers must keep them out.
void AppendUtf8(char32_t point, std::string& text) {
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | point >> 6);
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | point >> 12);
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | point >> 18);
    text += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t before = at;
    NextPoint(bytes, at);
    if (at == before) return false;
  }
  return true;
}

std::string Latin1AsUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(static_cast<unsigned char>(c), text);
  return text;
}

std::string Windows1252AsUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(Windows1252Point(static_cast<unsigned char>(c)), text);
  return text;
}

std::optional<std::string> Utf8AsWindows1252(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t before = at;
    const char32_t point = NextPoint(text, at);
    if (at == before) return std::nullopt;
    int byte = -1;
    // Searches the mapping that Windows1252AsUtf8 decodes with, so the two directions agree.
    // U+20AC is found at byte 0x80, while U+0080 matches no byte and gives nothing.
    for (int b = 0; b < 256 && byte < 0; ++b) {
      if (Windows1252Point(static_cast<unsigned char>(b)) == point) byte = b;
    }
    if (byte < 0) return std::nullopt;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

std::string TextAsUtf8(std::string_view bytes, LegacyText legacy) {
  // The mark itself is cut off. What follows a UTF-8 mark is not tested with IsUtf8, so legacy has
  // no effect on it.
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16AsUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16AsUtf8(bytes.substr(2), true);
  if (legacy == LegacyText::kAsItStands || IsUtf8(bytes)) return std::string(bytes);
  return Windows1252AsUtf8(bytes);
}

}  // namespace dubsort
