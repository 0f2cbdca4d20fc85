#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dubsort {

// The entries ("NAME=value", UTF-8) of a Vorbis comment block as FLAC's
// VORBIS_COMMENT block and the comment headers of Ogg Vorbis and Opus hold
// it: the vendor string, then the count of entries, each a 32-bit
// little-endian length and its bytes. Nothing when a length runs past the
// block.
std::optional<std::vector<std::string>> ParseVorbisComment(std::string_view block);

// The values of the entries named `name` (in any case), in their order.
std::vector<std::string> CommentValues(const std::vector<std::string>& entries, std::string_view name);

// Those values joined by blanks, as tag readers show several; empty when
// there is none.
std::string CommentField(const std::vector<std::string>& entries, std::string_view name);

}  // namespace dubsort
