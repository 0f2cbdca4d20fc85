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

namespace dubsort {

int PlaceReader::ReadTrack(int, SourceTrack&) { return kFileAccess; }

std::unique_ptr<PlaceReader> OpenPlace(const std::string& path, int& code) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    code = PlaceErrorCode(errno);
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) return OpenFolder(path, code);
  if (S_ISREG(info.st_mode)) {
    if (IsPlaylistName(path)) return OpenPlaylist(path, code);
    return OpenImage(path, code);
  }
  if (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)) return OpenDisc(path, DiscSource::kDevice, code);
  code = kUnknownUnit;  // a FIFO or a socket is no drive
  return nullptr;
}

std::unique_ptr<PlaceReader> OpenDefaultCdDrive(int& code) {
  const std::string device = DefaultCdDrive();
  if (device.empty()) {
    code = kPathNotFound;
    return nullptr;
  }
  return OpenPlace(device, code);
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
