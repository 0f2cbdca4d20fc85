#include "acquire/places/place_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "acquire/places/disc_reader.h"
#include "acquire/places/folder_reader.h"
#include "acquire/places/host_errors.h"
#include "acquire/places/image_reader.h"
#include "acquire/places/playlist_reader.h"
#include "console/ascii.h"

namespace dubsort {

namespace {

// What the place itself is to the run.
std::string_view PlaceRead(const std::string& path, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "the folder being read";
  if (!S_ISREG(info.st_mode)) return "the CD drive being read";
  if (IsPlaylistName(path)) return "the playlist being read";
  return EndsWithIgnoringCase(path, ".cue") ? kCueSheetRead : kImageRead;
}

}  // namespace

int PlaceReader::ReadTrack(int, SourceTrack&) { return kFileAccess; }

std::unique_ptr<PlaceReader> OpenPlace(const std::string& path, int& code, ReadRecord& record) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    code = PlaceErrorCode(errno);
    return nullptr;
  }
  record.Note(info, PlaceRead(path, info));
  if (S_ISDIR(info.st_mode)) return OpenFolder(path, code, record);
  if (S_ISREG(info.st_mode)) {
    if (IsPlaylistName(path)) return OpenPlaylist(path, code, record);
    return OpenImage(path, code, record);
  }
  if (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)) return OpenDisc(path, DiscSource::kDevice, code);
  code = kUnknownUnit;  // a FIFO or a socket is no drive
  return nullptr;
}

std::unique_ptr<PlaceReader> OpenDefaultCdDrive(int& code, ReadRecord& record) {
  const std::string device = DefaultCdDrive();
  if (device.empty()) {
    code = kPathNotFound;
    return nullptr;
  }
  return OpenPlace(device, code, record);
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
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace dubsort
