#include "acquire/places/playlist_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "acquire/places/host_errors.h"

namespace dubsort {
namespace {

// More than any list of 99 paths needs, even with 1 MB lines; the rest of a
// larger file is never read.
constexpr std::size_t kMostPlaylistBytes = std::size_t{64} << 20;

int ReadPlaylistText(const std::string& path, std::string& text) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return PlaceErrorCode(errno);
  if (!S_ISREG(info.st_mode)) return kUnknownUnit;
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return CodeForHostError(errno);
  if (fstat(fd.get(), &info) != 0) return CodeForHostError(errno);
  if (!S_ISREG(info.st_mode)) return kUnknownUnit;
  // Read in pieces up to the limit: the file may grow or shrink meanwhile.
  std::string buffer;
  char piece[65536];
  while (buffer.size() < kMostPlaylistBytes) {
    const ssize_t n = read(fd.get(), piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CodeForHostError(errno);
    if (n == 0) break;
    buffer.append(piece, static_cast<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(n),
                                                                        kMostPlaylistBytes - buffer.size())));
  }
  text = std::move(buffer);
  return 0;
}

// Reads the file of an entry: 75 when it is missing or cannot be opened (a
// folder included), 72 when it is there but is not audio.
int ReadEntryFile(const std::string& path, AudioFile& file) {
  // A NUL would cut the path short and name another file.
  if (path.find('\0') != std::string::npos) return kFileAccess;
  if (HasAudioExtension(path)) return ReadAudioFile(path, file);
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? kUnknownMedium : kFileAccess;
}

class PlaylistReader : public PlaceReader {
 public:
  PlaylistReader(std::string folder, std::vector<PlaylistEntry> entries, ReadRecord& record)
      : folder_(std::move(folder)), entries_(std::move(entries)), record_(record) {}

  // A playlist has no root folder of files.
  int ReadFile(const std::string&, std::size_t, std::string&) override { return kFileAccess; }

  bool ShowsTrackFiles() const override { return false; }

  int ReadTrack(int number, SourceTrack& track) override {
    if (number < 1 || static_cast<std::size_t>(number) > entries_.size()) return kFileAccess;
    const PlaylistEntry& entry = entries_[static_cast<std::size_t>(number - 1)];
    AudioFile file;
    int code = kFileAccess;  // a URL names no file here
    if (!entry.url) {
      const std::string path = entry.path.front() == '/' ? entry.path : folder_ + entry.path;
      code = ReadEntryFile(path, file);
      if (code == 0) record_.NotePath(path, kAudioFileRead);
    }
    track = {};
    if (code == 0) {
      track.length = AudioTrackLength(file);
    } else if (entry.hundredths) {
      track.length = LengthFromHundredths(*entry.hundredths);
    } else {
      return code;
    }
    // The file's own tags know best; then the playlist; then the file's name.
    track.details.title = !file.title.empty() ? file.title : !entry.title.empty() ? entry.title : TitleFromPath(entry.path);
    track.details.artist = !file.artist.empty() ? file.artist : entry.artist;
    track.details.path = entry.path;
    return 0;
  }

 private:
  std::string folder_;  // the playlist's, with its "/"
  std::vector<PlaylistEntry> entries_;
  ReadRecord& record_;
};

}  // namespace

std::unique_ptr<PlaceReader> OpenPlaylist(const std::string& path, PlaylistFormat format, Refusal& refusal,
                                          ReadRecord& record) {
  std::string text;
  if ((refusal.code = ReadPlaylistText(path, text)) != 0) return nullptr;
  const std::size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
  return std::make_unique<PlaylistReader>(std::move(folder), ParsePlaylist(text, format), record);
}

}  // namespace dubsort
