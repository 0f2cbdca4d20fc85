// The cdrdao .toc reader on arbitrary bytes, with files whose sizes come
// from their names: a table that holds (CheckDiscTable) or 72 and a reason
// (CheckSheetRefusal).
#include <cstdint>
#include <string_view>

#include "formats/toc_file.h"
#include "disc_table_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  dubsort::DiscTable disc;
  CheckSheetReading(dubsort::ReadTocFile(bytes, FuzzMeasure(), disc), disc, bytes);
  return 0;
}
