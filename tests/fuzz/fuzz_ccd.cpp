// The CloneCD .ccd reader on arbitrary bytes. The first four are the .img's
// size in sectors (little-endian), the rest the .ccd: a table that holds
// (CheckDiscTable) or 72 and a reason (CheckSheetRefusal).
#include <cstdint>
#include <string_view>

#include "formats/clone_cd.h"
#include "disc_table_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::int64_t sectors = data[0] | data[1] << 8 | data[2] << 16 | (data[3] & 0x7F) << 24;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  dubsort::DiscTable disc;
  CheckSheetReading(dubsort::ReadCloneCd(bytes, sectors * dubsort::kRawSectorBytes, disc), disc, bytes);
  return 0;
}
