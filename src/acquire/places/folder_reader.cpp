#include "acquire/places/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "acquire/places/host_errors.h"
#include "acquire/places/image_reader.h"
#include "acquire/places/source_kinds.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr std::size_t kMostTracks = 99;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;


// Opens the folder at `path` for listing. Returns 0 or the failure number.
int OpenFolderHandle(const std::string& path, DirHandle& dir) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return PlaceErrorCode(errno);
  dir.reset(fdopendir(fd));
  if (!dir) {
    const int error = errno;
    close(fd);
    return CodeForHostError(error);
  }
  return 0;
}

// Finds the entry named `name` in any case, as DOS matches names. The exact
// spelling wins; otherwise the first match in byte order, so that the
// choice does not depend on the order the folder happens to list them in.
int FindEntry(DIR* dir, const std::string& name, std::string& entry) {
  std::optional<std::string> best;
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    const std::string_view candidate = item->d_name;
    if (candidate == name) {
      entry = name;
      return 0;
    }
    if (EqualIgnoringCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  if (errno != 0) return CodeForHostError(errno);
  if (!best) return kFileAccess;
  entry = *best;
  return 0;
}

int ReadRegularFile(int folder, const std::string& name, std::size_t count, std::string& bytes, ReadRecord& record) {
  // Look before opening: opening a FIFO waits for a writer, and opening a
  // device can act on it (a tape rewinds). Only a regular file is a track file.
  struct stat info {};
  if (fstatat(folder, name.c_str(), &info, 0) != 0) return CodeForHostError(errno);
  if (!S_ISREG(info.st_mode)) return kFileAccess;
  // O_NONBLOCK still, in case the entry was swapped for a FIFO since the look.
  const UniqueFd file(openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return CodeForHostError(errno);
  if (fstat(file.get(), &info) != 0) return CodeForHostError(errno);
  if (!S_ISREG(info.st_mode)) return kFileAccess;
  record.Note(info, kTrackFileRead);
  return ReadUpTo(file.get(), count, bytes);
}

// "TRACK01.CDA" .. "TRACK99.CDA" in any case.
bool IsTrackFileName(std::string_view name) {
  return name.size() == 11 && EqualIgnoringCase(name.substr(0, 5), "TRACK") && IsAsciiDigit(name[5]) &&
         IsAsciiDigit(name[6]) && EqualIgnoringCase(name.substr(7), ".CDA");
}

// An entry that may be a track of an audio folder. A folder is passed over
// even when it is named like audio; anything else named like audio is a
// track, and one that cannot be read ends the disc there.
bool IsAudioEntry(int folder, const dirent& item) {
  const std::string_view name = item.d_name;
  if (name.empty() || name.front() == '.' || !HasAudioExtension(name)) return false;
  if (item.d_type == DT_DIR) return false;
  if (item.d_type != DT_UNKNOWN && item.d_type != DT_LNK) return true;
  struct stat info {};
  return fstatat(folder, item.d_name, &info, 0) != 0 || !S_ISDIR(info.st_mode);
}

// A sheet a rip is read through, by the kinds table.
bool IsRipSheet(std::string_view name) {
  const SourceKind* kind = KindOfFile(name);
  return name.front() != '.' && kind && kind->rip_sheet;
}

// Lists the folder once: whether it holds track files, its audio files and
// its cue sheets.
int Survey(DIR* dir, FolderSurvey& survey) {
  std::vector<std::string>& audio = survey.audio;
  errno = 0;
  while (const dirent* item = readdir(dir)) {
    if (IsTrackFileName(item->d_name)) survey.track_files = true;
    if (IsRipSheet(item->d_name)) survey.cue_sheets.emplace_back(item->d_name);
    if (IsAudioEntry(dirfd(dir), *item)) audio.emplace_back(item->d_name);
    errno = 0;
  }
  if (errno != 0) return CodeForHostError(errno);
  const auto last = audio.begin() + static_cast<std::ptrdiff_t>(std::min(audio.size(), kMostTracks));
  std::partial_sort(audio.begin(), last, audio.end(), NaturalLess);
  audio.erase(last, audio.end());
  return 0;
}

class FolderReader : public PlaceReader {
 public:
  FolderReader(std::string path, std::vector<std::string> audio, ReadRecord& record)
      : path_(std::move(path)), audio_(std::move(audio)), record_(record) {}

  int ReadFile(const std::string& name, std::size_t count, std::string& bytes) override {
    DirHandle dir;
    if (const int code = OpenFolderHandle(path_, dir)) return code;
    std::string entry;
    if (const int code = FindEntry(dir.get(), name, entry)) return code;
    // The entry is opened relative to the folder still held open, so it is
    // the one just found, wherever the folder's path may lead by now.
    return ReadRegularFile(dirfd(dir.get()), entry, count, bytes, record_);
  }

  bool ShowsTrackFiles() const override { return audio_.empty(); }

  int ReadTrack(int number, SourceTrack& track) override {
    if (number < 1 || static_cast<std::size_t>(number) > audio_.size()) return kFileAccess;
    const std::string& name = audio_[static_cast<std::size_t>(number - 1)];
    AudioFile file;
    if (const Refusal refusal = ReadAudioFile(path_ + "/" + name, file)) {
      track.refusal = path_ + "/" + name + ": " +
                      (!refusal.text.empty() ? refusal.text
                       : refusal.code == kUnknownMedium ? "no decoder of this build reads it"
                                                        : "cannot be opened");
      return refusal.code;
    }
    record_.NotePath(path_ + "/" + name, kAudioFileRead);
    track = {};
    track.length = AudioTrackLength(file);
    track.details.title = file.title.empty() ? TitleFromPath(name) : file.title;
    track.details.artist = file.artist;
    track.details.path = name;
    track.details.audio = {{AudioPiece::Coding::kDecoded, path_ + "/" + name}};
    return 0;
  }

 private:
  std::string path_;
  std::vector<std::string> audio_;  // empty for a folder of track files
  ReadRecord& record_;
};

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsAsciiDigit(a[i]) && IsAsciiDigit(b[j])) {
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t end_a = i, end_b = j;
      while (end_a < a.size() && IsAsciiDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsAsciiDigit(b[end_b])) ++end_b;
      // Without leading zeros the longer run is the larger number.
      if (end_a - i != end_b - j) return end_a - i < end_b - j;
      const int digits = a.substr(i, end_a - i).compare(b.substr(j, end_b - j));
      if (digits != 0) return digits < 0;
      i = end_a;
      j = end_b;
      continue;
    }
    const char x = AsciiLower(a[i]), y = AsciiLower(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  return a < b;
}

std::unique_ptr<PlaceReader> OpenFolder(const std::string& path, Refusal& refusal, ReadRecord& record) {
  DirHandle dir;
  Place place{path, {}, record};
  if ((refusal.code = OpenFolderHandle(path, dir)) != 0) return nullptr;
  if ((refusal.code = Survey(dir.get(), place.survey)) != 0) return nullptr;
  for (const SourceKind& kind : SourceKinds()) {
    if (kind.shape != PlaceShape::kFolder || !kind.holds(place.survey)) continue;
    std::unique_ptr<PlaceReader> reader = kind.open(place, refusal);
    if (reader || refusal) return reader;
  }
  // Every folder is one of the kinds above; a folder of audio files holds one.
  refusal.code = kFileAccess;
  return nullptr;
}

// A CD's root folder is read as it always was, whatever else it holds.
bool HoldsTrackFiles(const FolderSurvey& survey) { return survey.track_files || survey.audio.empty(); }

// The one cue sheet of a rip gives the disc's true table of contents;
// several leave the audio files as they are.
bool HoldsOneRipSheet(const FolderSurvey& survey) { return !survey.track_files && survey.cue_sheets.size() == 1; }

bool HoldsAudioFiles(const FolderSurvey& survey) { return !survey.audio.empty(); }

std::unique_ptr<PlaceReader> OpenTrackFileFolder(const Place& place, Refusal&) {
  return std::make_unique<FolderReader>(place.path, std::vector<std::string>{}, place.record);
}

// A sheet that cannot be read leaves the folder to its audio files.
std::unique_ptr<PlaceReader> OpenRipFolder(const Place& place, Refusal&) {
  return OpenFolderCueSheet(place.path, place.survey.cue_sheets.front(), place.record);
}

std::unique_ptr<PlaceReader> OpenAudioFolder(const Place& place, Refusal&) {
  return std::make_unique<FolderReader>(place.path, place.survey.audio, place.record);
}

}  // namespace dubsort
