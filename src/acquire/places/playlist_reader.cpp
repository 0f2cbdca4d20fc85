#include "acquire/places/playlist_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "acquire/places/host_errors.h"
#include "acquire/places/image_files.h"
#include "console/ascii.h"
#include "formats/sheet_text.h"
#include "formats/text_encoding.h"
#include "program/time_arithmetic.h"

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

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// A path as Windows writes it: "..\wavpack\x.wv", "C:\Music\x.flac", "C:/Music/x.flac".
bool IsWindowsPath(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' && AsciiLower(path[0]) >= 'a' && AsciiLower(path[0]) <= 'z';
  return drive || path.find('\\') != std::string_view::npos;
}

// Where the file an entry names is: the path as it stands (relative to the
// playlist's folder, with its "/"), else its Windows-1252 spelling, else,
// for a Windows path, where a cue sheet would find it. Nothing where none
// is there.
std::optional<std::string> FindEntryFile(const std::string& folder, const std::string& name) {
  const std::string base = name.front() == '/' ? "" : folder;
  if (Exists(base + name)) return base + name;
  const std::optional<std::string> legacy = Utf8AsWindows1252(name);
  if (legacy && Exists(base + *legacy)) return base + *legacy;
  std::string path;
  if (IsWindowsPath(name) && FindNamedFile(folder.substr(0, folder.size() - 1), name, path)) return path;
  return std::nullopt;
}

// Reads the file at `path`: 75 when it cannot be opened (a folder
// included), 72 when it is there but is not audio; the reason for the user.
Refusal ReadEntryFile(const std::string& path, AudioFile& file) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Refuse(kFileAccess, "cannot be read");
  if (S_ISDIR(info.st_mode)) return Refuse(kFileAccess, "a folder, not a file");
  if (!HasAudioExtension(path)) {
    return S_ISREG(info.st_mode) ? Refuse(kUnknownMedium, "not an audio file") : Refuse(kFileAccess, "not a regular file");
  }
  if (Refusal refusal = ReadAudioFile(path, file)) {
    if (refusal.text.empty()) refusal.text = "cannot be read";
    return refusal;
  }
  return {};
}


class PlaylistReader : public PlaceReader {
 public:
  PlaylistReader(std::string name, std::string folder, std::vector<PlaylistEntry> entries, ReadRecord& record)
      : name_(std::move(name)), folder_(std::move(folder)), entries_(std::move(entries)), record_(record) {}

  // A playlist has no root folder of files.
  int ReadFile(const std::string&, std::size_t, std::string&) override { return kFileAccess; }

  bool ShowsTrackFiles() const override { return false; }

  int ReadTrack(int number, SourceTrack& track) override {
    if (number < 1 || static_cast<std::size_t>(number) > entries_.size()) return kFileAccess;
    const PlaylistEntry& entry = entries_[static_cast<std::size_t>(number - 1)];
    AudioFile file;
    std::optional<std::string> path;
    track = {};
    // An entry that names no file at all has the length the list gives it.
    if (entry.path.empty()) {
      if (!entry.hundredths) {
        track.refusal = Said(entry, "no length");
        return kFileAccess;
      }
      track.length = LengthFromHundredths(*entry.hundredths);
      track.details = {entry.title, entry.artist, "", {}, true};
      track.details.without_audio = "an entry of " + Excerpt(name_) + " that names no file";
      return 0;
    }
    Refusal read = Refuse(kFileAccess, "a stream, not a file");
    if (!entry.url) read = ReadEntry(entry, path, file);
    if (!read) record_.NotePath(*path, kAudioFileRead);
    if (!read) {
      track.length = AudioTrackLength(file);
      track.details.audio = {{AudioPiece::Coding::kDecoded, *path}};
    } else if (entry.hundredths) {
      track.length = LengthFromHundredths(*entry.hundredths);
      track.details.length_from_list = true;
      track.details.without_audio = Excerpt(entry.path) + " cannot be read: " + Excerpt(name_) + "'s length stands in";
      track.remark = Said(entry, read.text + ", so the playlist's " + HundredthsText(*entry.hundredths) + " stands in");
    } else {
      track.refusal = Said(entry, read.text);
      return read.code;
    }
    // The file's own tags know best; then the playlist; then the file's
    // name, as found where that is UTF-8 (not the Windows-1252 spelling of
    // a name the playlist gives).
    track.details.title = !file.title.empty()    ? file.title
                          : !entry.title.empty()  ? entry.title
                          : path && IsUtf8(*path) ? TitleFromPath(*path)
                                                  : TitleFromPath(entry.url ? entry.path : entry.file);
    track.details.artist = !file.artist.empty() ? file.artist : entry.artist;
    track.details.path = entry.path;
    return 0;
  }

 private:
  Refusal ReadEntry(const PlaylistEntry& entry, std::optional<std::string>& path, AudioFile& file) const {
    // A NUL would cut the path short and name another file.
    if (entry.file.find('\0') != std::string::npos) return Refuse(kFileAccess, "a name with a NUL byte");
    if (!entry.file.empty()) path = FindEntryFile(folder_, entry.file);
    if (!path) return Refuse(kFileAccess, "no such file");
    return ReadEntryFile(*path, file);
  }

  // "mix.m3u:5: 07 x.flac: no such file"; "mix.csv:5: no length" of an
  // entry without a file.
  std::string Said(const PlaylistEntry& entry, const std::string& what) const {
    const std::string named = entry.path.empty() ? what : Excerpt(entry.path) + ": " + what;
    return Within(name_, RefuseAtLine(kFileAccess, entry.line, named)).text;
  }

  std::string name_;    // the playlist's, as the drive names it
  std::string folder_;  // the playlist's, with its "/"
  std::vector<PlaylistEntry> entries_;
  ReadRecord& record_;
};

// The playlist's folder, with its "/".
std::string FolderWithSlash(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

}  // namespace

std::unique_ptr<PlaceReader> OpenPlaylist(const std::string& path, PlaylistFormat format, Refusal& refusal,
                                          ReadRecord& record) {
  std::string text;
  if ((refusal.code = ReadPlaylistText(path, text)) != 0) return nullptr;
  return std::make_unique<PlaylistReader>(path, FolderWithSlash(path), ParsePlaylist(text, format), record);
}

std::unique_ptr<PlaceReader> OpenList(const std::string& path, ListReader read, Refusal& refusal, ReadRecord& record) {
  std::string bytes;
  if ((refusal.code = ReadPlaylistText(path, bytes)) != 0) return nullptr;
  std::vector<PlaylistEntry> entries;
  if ((refusal = read(TextAsUtf8(bytes), entries))) return nullptr;
  return std::make_unique<PlaylistReader>(path, FolderWithSlash(path), std::move(entries), record);
}

}  // namespace dubsort
