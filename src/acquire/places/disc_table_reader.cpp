#include "acquire/places/disc_table_reader.h"

#include <optional>

namespace dubsort {
namespace {

class DiscTableReader : public PlaceReader {
 public:
  explicit DiscTableReader(DiscTable disc) : disc_(std::move(disc)) {}

  int ReadFile(const std::string& name, std::size_t count, std::string& bytes) override {
    const std::optional<std::string> file = DiscTrackFile(disc_, name);
    if (!file) return kFileAccess;
    bytes = file->substr(0, count);
    return 0;
  }

  bool ShowsTrackFiles() const override { return false; }

  // The length its track file holds, but not capped at 255 minutes as the
  // file's minutes byte is, so that an image's long track is never shown short.
  int ReadTrack(int number, SourceTrack& track) override {
    for (const DiscTrack& entry : disc_.tracks) {
      if (entry.number != number || !entry.audio) continue;
      track = {LengthFromFrames(entry.length), entry.details};
      if (!disc_.pieces.empty()) {
        const std::int64_t start = std::int64_t{entry.start} * kSamplesPerSector;
        track.details.audio = PiecesBetween(disc_.pieces, start, start + std::int64_t{entry.length} * kSamplesPerSector);
      }
      return 0;
    }
    return kFileAccess;
  }

  bool LooksAgainForEachReading() const override { return false; }

 private:
  DiscTable disc_;
};

}  // namespace

std::unique_ptr<PlaceReader> OpenDiscTable(DiscTable disc) { return std::make_unique<DiscTableReader>(std::move(disc)); }

}  // namespace dubsort
