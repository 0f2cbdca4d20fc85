/*
 * Walks a comment block with one cursor, copying its entries out so that they outlive the block,
 * then answers lookups by scanning that list for a name.
 */
#include "formats/vorbis_comment.h"

#include <cstdint>

#include "console/ascii.h"
#include "formats/byte_fields.h"

namespace dubsort {

std::optional<std::vector<std::string>> ParseVorbisComment(std::string_view block) {
  std::size_t at = 0;
  // A length, and that many bytes after it.
  const auto field = [&](std::string_view& text) {
    // `at` never passes the block's end, so this unsigned subtraction cannot wrap.
    if (block.size() - at < 4) return false;
    const std::uint64_t length = LittleEndianAt(block, at, 4);
    at += 4;
    // Compared with what is left, since `at + length` could overflow a 32-bit size_t.
    if (length > block.size() - at) return false;
    text = block.substr(at, static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    return true;
  };
  std::string_view vendor;
  if (!field(vendor) || block.size() - at < 4) return std::nullopt;
  const std::uint64_t count = LittleEndianAt(block, at, 4);
  at += 4;
  // Each entry takes four bytes at least, so a count beyond that is a lie.
  if (count > (block.size() - at) / 4) return std::nullopt;
  std::vector<std::string> entries;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view entry;
    if (!field(entry)) return std::nullopt;
    entries.emplace_back(entry);
  }
  // Bytes after the last counted entry are ignored.
  return entries;
}

std::vector<std::string> CommentValues(const std::vector<std::string>& entries, std::string_view name) {
  std::vector<std::string> values;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    // Only the first '=' splits, so "A=b=c" gives "b=c"; an entry without one is skipped.
    if (equals != std::string::npos && EqualIgnoringCase(std::string_view(entry).substr(0, equals), name)) {
      values.push_back(entry.substr(equals + 1));
    }
  }
  return values;
}

std::string CommentField(const std::vector<std::string>& entries, std::string_view name) {
  std::string joined;
  // The blank depends on the text so far: "", "x" gives "x", but "x", "" gives "x ".
  for (const std::string& value : CommentValues(entries, name)) joined += (joined.empty() ? "" : " ") + value;
  return joined;
}

}  // namespace dubsort
