// The cue sheet reader on arbitrary text, with files whose sizes come from
// their names: it returns 0 with a table that holds (CheckDiscTable) or 72,
// never anything else, and never crashes, hangs or reads out of bounds.
#include <cstdint>
#include <string_view>

#include "formats/cue_sheet.h"
#include "disc_table_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  dubsort::DiscTable disc;
  const int code = dubsort::ReadCueSheet(text, FuzzMeasure(), disc);
  FUZZ_CHECK(code == 0 || code == 72);
  if (code == 0) CheckDiscTable(disc);
  return 0;
}
