// The CSV export reader on arbitrary bytes: the list invariants
// (list_check.h); every entry without a path; and the same result for the
// same text, for the text with one more line end (a last row ends the same
// with or without one) and for the text with a byte order mark before it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/csv_playlist.h"
#include "list_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<dubsort::PlaylistEntry> entries;
  const dubsort::Refusal refusal = dubsort::ParseCsvPlaylist(text, entries);
  CheckListResult(text, refusal, entries);
  for (const dubsort::PlaylistEntry& entry : entries) FUZZ_CHECK(entry.path.empty() && !entry.url);

  std::vector<dubsort::PlaylistEntry> again;
  FUZZ_CHECK(SameResult(refusal, entries, dubsort::ParseCsvPlaylist(text, again), again));
  const std::string ended = std::string(text) + "\n";
  FUZZ_CHECK(SameResult(refusal, entries, dubsort::ParseCsvPlaylist(ended, again), again));
  if (text.substr(0, 3) != "\xEF\xBB\xBF") {
    const std::string marked = "\xEF\xBB\xBF" + std::string(text);
    FUZZ_CHECK(SameResult(refusal, entries, dubsort::ParseCsvPlaylist(marked, again), again));
  }
  return 0;
}
