/*
 * Picks the reader for a host path by what stat finds there: folders go to OpenFolder, while
 * regular files and devices are matched against the table of source kinds. The default CD drive
 * takes the same route once its device is known. Two helpers give a track its length and title.
 */
#include "acquire/places/place_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "acquire/places/disc_reader.h"
#include "acquire/places/folder_reader.h"
#include "acquire/places/host_errors.h"
#include "acquire/places/source_kinds.h"

namespace dubsort {

// Fallback for readers that show track files, whose tracks HostTrackFiles reads through
// TrackFiles::ReadTrack instead.
int PlaceReader::ReadTrack(int, SourceTrack&) { return kFileAccess; }

std::unique_ptr<PlaceReader> OpenPlace(const std::string& path, Refusal& refusal, ReadRecord& record) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    refusal = Refuse(PlaceErrorCode(errno));
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) return OpenFolder(path, refusal, record);
  // Real folders have already returned, so kFolder here only marks what is neither file nor
  // device.
  const PlaceShape shape = S_ISREG(info.st_mode) ? PlaceShape::kFile
                           : S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode) ? PlaceShape::kDevice
                                                                             : PlaceShape::kFolder;
  if (shape == PlaceShape::kFolder) {
    refusal = Refuse(kUnknownUnit);  // a FIFO or a socket is no drive
    return nullptr;
  }
  for (const SourceKind& kind : SourceKinds()) {
    // A device takes the first device kind in the table; a file needs the very entry KindOfFile
    // points to, compared by address. The chosen kind's refusal is final, as no later kind is
    // tried.
    if (kind.shape == shape && (shape == PlaceShape::kDevice || &kind == KindOfFile(path))) {
      record.Note(info, "the " + std::string(kind.name) + " being read");
      return kind.open({path, {}, record}, refusal);
    }
  }
  refusal = Refuse(kUnknownMedium, "not a kind of source dubsort reads");
  return nullptr;
}

std::unique_ptr<PlaceReader> OpenDefaultCdDrive(Refusal& refusal, ReadRecord& record) {
  const std::string device = DefaultCdDrive();
  if (device.empty()) {
    refusal = Refuse(kPathNotFound);
    return nullptr;
  }
  return OpenPlace(device, refusal, record);
}

TrackLength AudioTrackLength(const AudioFile& file) {
  // Far beyond what the track table holds, and still whole minutes in an
  // int32, so that the reader refuses it rather than wrapping around.
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  const std::int64_t hundredths = AudioHundredths(file);
  return LengthFromHundredths(hundredths < kMost ? hundredths : kMost);
}

std::string TitleFromPath(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  // Only the last extension goes, so "01.Intro.flac" gives "01.Intro"; a leading dot starts no
  // extension, so ".flac" stays whole.
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace dubsort
