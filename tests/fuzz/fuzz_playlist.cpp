// The playlist parser on arbitrary bytes. Whatever they are, it gives at
// most 99 entries, each with a path that is neither blank nor a comment and
// holds no line end, a file to open unless it is a URL, the line of its
// path, a length (when it has one) of 0 to 2^31 hundredths, and titles
// without line ends; an .m3u gives one entry per path line, up to 99, in
// the order of their lines; and the same bytes always give the same
// entries.
//
// Input: byte 0 chooses the format (.m3u, .m3u8 or .pls by its remainder
// of 3), the rest is the playlist.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/playlist.h"
#include "fuzz_check.h"

namespace {

using dubsort::PlaylistEntry;
using dubsort::PlaylistFormat;

bool Same(const std::vector<PlaylistEntry>& a, const std::vector<PlaylistEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].url != b[i].url || a[i].file != b[i].file || a[i].line != b[i].line ||
        a[i].hundredths != b[i].hundredths || a[i].title != b[i].title || a[i].artist != b[i].artist) {
      return false;
    }
  }
  return true;
}

// The path lines of an .m3u, counted the plain way, for bytes without a
// UTF-16 byte order mark (the other encodings keep each line's ASCII).
std::size_t PathLines(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != '#') ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr PlaylistFormat kFormats[] = {PlaylistFormat::kM3u, PlaylistFormat::kM3u8, PlaylistFormat::kPls};
  const PlaylistFormat format = kFormats[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
  const auto line_ends = std::count(text.begin(), text.end(), '\n');

  const std::vector<PlaylistEntry> entries = dubsort::ParsePlaylist(text, format);
  FUZZ_CHECK(entries.size() <= dubsort::kMostPlaylistEntries);
  int last_line = 0;
  for (const PlaylistEntry& entry : entries) {
    FUZZ_CHECK(!entry.path.empty());
    FUZZ_CHECK(entry.path.front() != '#' && entry.path.front() != ' ' && entry.path.front() != '\t');
    FUZZ_CHECK(entry.path.back() != ' ' && entry.path.back() != '\t');
    FUZZ_CHECK(entry.path.find('\n') == std::string::npos);
    FUZZ_CHECK(!entry.url || entry.path.find("://") != std::string::npos);
    FUZZ_CHECK(entry.url == entry.file.empty());
    FUZZ_CHECK(entry.line >= 1 && entry.line <= line_ends + 1);
    if (format != PlaylistFormat::kPls) FUZZ_CHECK(entry.line > last_line);
    last_line = entry.line;
    FUZZ_CHECK(!entry.hundredths || (*entry.hundredths >= 0 && *entry.hundredths <= (std::int64_t{1} << 31)));
    FUZZ_CHECK(entry.title.find('\n') == std::string::npos && entry.artist.find('\n') == std::string::npos);
  }
  if (format != PlaylistFormat::kPls && !utf16) {
    const std::size_t lines = PathLines(text);
    FUZZ_CHECK(entries.size() == (lines < dubsort::kMostPlaylistEntries ? lines : dubsort::kMostPlaylistEntries));
  }
  FUZZ_CHECK(Same(entries, dubsort::ParsePlaylist(text, format)));

  // A length read from the text: the same with a zero after its fraction.
  const std::optional<std::int64_t> seconds = dubsort::ParseSeconds(text);
  if (seconds && text.find('.') != std::string_view::npos) {
    const std::string_view digits = text.substr(0, text.find_last_not_of(" \t") + 1);
    FUZZ_CHECK(dubsort::ParseSeconds(std::string(digits) + "0") == seconds);
  }
  return 0;
}
