// The cue sheet reader on arbitrary bytes, with files whose sizes come from
// their names: it gives a table that holds (CheckDiscTable) or refuses with
// 72 and a reason (CheckSheetRefusal), never anything else, and never
// crashes, hangs or reads out of bounds.
#include <cstdint>
#include <string_view>

#include "formats/cue_sheet.h"
#include "disc_table_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dubsort::DiscTable disc;
  CheckSheetReading(dubsort::ReadCueSheet(bytes, FuzzMeasure(), disc), disc, bytes);
  return 0;
}
