// The playlist parser on arbitrary text. Whatever the bytes, it gives at
// most 99 entries, each with a path that is neither blank nor a comment and
// holds no line end, a length (when it has one) of 0 to 2^31 hundredths,
// and titles without line ends; an .m3u gives one entry per path line, up
// to 99; and the same text always gives the same entries.
//
// Input: byte 0 chooses the format (even .m3u, odd .pls), the rest is the
// playlist's text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/playlist.h"
#include "fuzz_check.h"

namespace {

using dubsort::PlaylistEntry;

bool Same(const std::vector<PlaylistEntry>& a, const std::vector<PlaylistEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].path != b[i].path || a[i].url != b[i].url || a[i].hundredths != b[i].hundredths ||
        a[i].title != b[i].title || a[i].artist != b[i].artist) {
      return false;
    }
  }
  return true;
}

// The path lines of an .m3u, counted the plain way.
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
  const auto format = data[0] % 2 == 0 ? dubsort::PlaylistFormat::kM3u : dubsort::PlaylistFormat::kPls;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::vector<PlaylistEntry> entries = dubsort::ParsePlaylist(text, format);
  FUZZ_CHECK(entries.size() <= dubsort::kMostPlaylistEntries);
  for (const PlaylistEntry& entry : entries) {
    FUZZ_CHECK(!entry.path.empty());
    FUZZ_CHECK(entry.path.front() != '#' && entry.path.front() != ' ' && entry.path.front() != '\t');
    FUZZ_CHECK(entry.path.back() != ' ' && entry.path.back() != '\t');
    FUZZ_CHECK(entry.path.find('\n') == std::string::npos);
    FUZZ_CHECK(!entry.url || entry.path.find("://") != std::string::npos);
    FUZZ_CHECK(!entry.hundredths || (*entry.hundredths >= 0 && *entry.hundredths <= (std::int64_t{1} << 31)));
    FUZZ_CHECK(entry.title.find('\n') == std::string::npos && entry.artist.find('\n') == std::string::npos);
  }
  if (format == dubsort::PlaylistFormat::kM3u) {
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
