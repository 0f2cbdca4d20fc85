// The text tracklist reader on arbitrary bytes: the list invariants
// (list_check.h); every entry without a path and with a length in whole
// seconds; and the list is its lines: each line read alone gives its own
// entry or none, the whole gives them in order (to the 99th, or to the
// first line refused, which refuses the whole at its line).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sheet_text.h"
#include "formats/tracklist.h"
#include "list_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<dubsort::PlaylistEntry> entries;
  const dubsort::Refusal refusal = dubsort::ParseTracklist(text, entries);
  CheckListResult(text, refusal, entries);
  for (const dubsort::PlaylistEntry& entry : entries) {
    FUZZ_CHECK(entry.path.empty() && !entry.url && entry.hundredths && *entry.hundredths % 100 == 0);
  }

  std::vector<dubsort::PlaylistEntry> by_lines, alone;
  dubsort::Refusal first_refused;
  for (const dubsort::SheetLine& line : dubsort::SheetLines(text)) {
    if (by_lines.size() == dubsort::kMostPlaylistEntries) break;
    // After a line end, so that a byte order mark it starts with stays
    // part of it, as in the whole.
    const dubsort::Refusal refused = dubsort::ParseTracklist("\n" + std::string(line.text), alone);
    FUZZ_CHECK(alone.size() <= 1);
    if (refused) {
      // "2: why" alone is "N: why" at its line in the whole.
      FUZZ_CHECK(refused.text.compare(0, 3, "2: ") == 0);
      first_refused = dubsort::RefuseAtLine(refused.code, line.number, refused.text.substr(3));
      by_lines.clear();
      break;
    }
    for (dubsort::PlaylistEntry& entry : alone) entry.line = line.number;
    by_lines.insert(by_lines.end(), alone.begin(), alone.end());
  }
  FUZZ_CHECK(SameResult(refusal, entries, first_refused, by_lines));
  return 0;
}
