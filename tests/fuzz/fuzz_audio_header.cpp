// The exact header readers (WAV, AIFF, FLAC, Ogg) and the FLAC cue sheet
// table on arbitrary bytes: a header is nothing or a rate above 0 with a
// count of 0 or more, a cue sheet's table is refused (72, with a reason) or
// holds (CheckDiscTable), and nothing crashes, hangs or reads out of bounds.
#include <cstdint>
#include <string>

#include "disc_table_check.h"
#include "formats/audio_header.h"
#include "formats/flac_metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const dubsort::ReadBytesAt read = [&file](std::int64_t offset, std::size_t count) {
    FUZZ_CHECK(offset >= 0);
    if (static_cast<std::size_t>(offset) >= file.size()) return std::string();
    return file.substr(static_cast<std::size_t>(offset), count);
  };
  const auto length = static_cast<std::int64_t>(size);
  for (auto reader : {dubsort::ReadWavHeader, dubsort::ReadAiffHeader, dubsort::ReadFlacHeader, dubsort::ReadOggHeader}) {
    if (const std::optional<dubsort::AudioHeader> header = reader(read, length)) {
      FUZZ_CHECK(header->rate > 0);
      FUZZ_CHECK(!header->frames || *header->frames >= 0);
    }
  }
  if (const std::optional<dubsort::FlacMetadata> metadata = dubsort::ReadFlacMetadata(read, length)) {
    dubsort::DiscTable disc;
    const dubsort::Refusal refusal = dubsort::FlacCueSheetTable(*metadata, metadata->total, disc);
    FUZZ_CHECK(refusal.code == 0 || (refusal.code == 72 && !refusal.text.empty()));
    if (!refusal) CheckDiscTable(disc);
  }
  return 0;
}
