#include "acquire/places/image_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "acquire/audio/audio_file.h"
#include "acquire/places/host_errors.h"
#include "acquire/places/place_reader.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The entry of `folder` named `part`: the exact spelling, else the first
// match in any case in byte order.
std::optional<std::string> EntryIn(const std::string& folder, const std::string& part) {
  struct stat info {};
  if (stat((folder + "/" + part).c_str(), &info) == 0) return part;
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) ThrowIfMachineFailure(errno);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view candidate = item->d_name;
    if (EqualIgnoringCase(candidate, part) && (!best || candidate < *best)) best = std::string(candidate);
  }
  return best;
}

std::vector<std::string> Parts(const std::string& name) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : name + "/") {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return parts;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The audio file in `folder` whose name is `last` with another audio
// extension, in any case; the first in byte order. A rip whose WAV was
// converted after the sheet was written names "album.wav" beside an
// "album.flac".
bool FindConverted(const std::string& folder, const std::string& last, std::string& path) {
  const std::size_t dot = last.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string stem = last.substr(0, dot + 1);
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) ThrowIfMachineFailure(errno);
  if (!dir) return false;
  std::optional<std::string> best;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view candidate = item->d_name;
    if (candidate.size() > stem.size() && EqualIgnoringCase(candidate.substr(0, stem.size()), stem) &&
        HasAudioExtension(candidate) && (!best || candidate < *best)) {
      best = std::string(candidate);
    }
  }
  if (!best) return false;
  path = folder + "/" + *best;
  return true;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int FindBesideImage(const std::string& folder, const std::string& name, FileKind kind, std::string& path) {
  if (name.empty() || name.find('\0') != std::string::npos) return kFileAccess;
  if (name.front() == '/' && Exists(name)) {
    path = name;
    return 0;
  }
  const std::vector<std::string> parts = Parts(name);
  if (parts.empty()) return kFileAccess;
  if (name.front() != '/') {
    std::string at = folder;
    bool found = true;
    for (const std::string& part : parts) {
      const std::optional<std::string> entry = part == ".." ? std::optional<std::string>("..") : EntryIn(at, part);
      if (!entry) {
        found = false;
        break;
      }
      at += "/" + *entry;
    }
    if (found) {
      path = at;
      return 0;
    }
  }
  if (const std::optional<std::string> entry = EntryIn(folder, parts.back())) {
    path = folder + "/" + *entry;
    return 0;
  }
  return kind == FileKind::kAudio && FindConverted(folder, parts.back(), path) ? 0 : kFileAccess;
}

FileMeasure MeasureBesideImage(const std::string& folder, ReadRecord& record) {
  return [folder, &record](const std::string& name, FileKind kind, std::int64_t& size) {
    std::string path;
    if (const int code = FindBesideImage(folder, name, kind, path)) return code;
    if (kind == FileKind::kAudio) {
      AudioFile file;
      if (const int code = ReadAudioFile(path, file)) return code;
      record.NotePath(path, kAudioFileRead);
      size = AudioFrames(file.samples, file.rate);
      return 0;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return CodeForHostError(errno);
    if (!S_ISREG(info.st_mode)) return kFileAccess;
    record.Note(info, kImageRead);
    size = static_cast<std::int64_t>(info.st_size);
    return 0;
  };
}

int ReadSmallFile(const std::string& path, std::size_t most, std::string& text) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return CodeForHostError(errno);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return CodeForHostError(errno);
  if (!S_ISREG(info.st_mode)) return kFileAccess;
  if (static_cast<std::uint64_t>(info.st_size) > most) return kUnknownMedium;
  return ReadUpTo(fd.get(), static_cast<std::size_t>(info.st_size), text);
}

}  // namespace dubsort
