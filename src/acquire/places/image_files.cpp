#include "acquire/places/image_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "acquire/audio/audio_file.h"
#include "acquire/places/host_errors.h"
#include "acquire/places/place_reader.h"
#include "console/ascii.h"
#include "formats/sheet_text.h"
#include "formats/text_encoding.h"

namespace dubsort {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The first entry of `folder`, in byte order, whose name `matches`.
template <typename Matches>
std::optional<std::string> FirstEntry(const std::string& folder, Matches matches) {
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) ThrowIfMachineFailure(errno);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view candidate = item->d_name;
    if (matches(candidate) && (!best || candidate < *best)) best = std::string(candidate);
  }
  return best;
}

// The spelling of `name` that exists after `prefix`: as it stands, else in
// its Windows-1252 bytes, as a machine that keeps names as it was given them
// holds a file that a sheet read as Windows-1252 names.
std::optional<std::string> Spelling(const std::string& prefix, const std::string& name) {
  if (Exists(prefix + name)) return name;
  const std::optional<std::string> legacy = Utf8AsWindows1252(name);
  if (legacy && *legacy != name && Exists(prefix + *legacy)) return legacy;
  return std::nullopt;
}

// The entry of `folder` named `part`: the exact spelling (or its
// Windows-1252 one), else the first match in any case in byte order.
std::optional<std::string> EntryIn(const std::string& folder, const std::string& part) {
  if (part == "..") return part;
  if (std::optional<std::string> exact = Spelling(folder + "/", part)) return exact;
  return FirstEntry(folder, [&](std::string_view candidate) { return EqualIgnoringCase(candidate, part); });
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

// The parts from `first` on, each found in any case from `folder`.
std::optional<std::string> Follow(const std::string& folder, const std::vector<std::string>& parts, std::size_t first) {
  std::string at = folder;
  for (std::size_t i = first; i < parts.size(); ++i) {
    const std::optional<std::string> entry = EntryIn(at, parts[i]);
    if (!entry) return std::nullopt;
    at += "/" + *entry;
  }
  return at;
}

// The audio file in `folder` whose name is `last` with another audio
// extension, in any case; the first in byte order. A rip whose WAV was
// converted after the sheet was written names "album.wav" beside an
// "album.flac" (and never means "album-live.flac" or "album.live.flac").
bool FindConverted(const std::string& folder, const std::string& last, std::string& path) {
  const std::size_t dot = last.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view stem = std::string_view(last).substr(0, dot + 1);
  const std::optional<std::string> converted = FirstEntry(folder, [&](std::string_view candidate) {
    return candidate.size() > stem.size() && EqualIgnoringCase(candidate.substr(0, stem.size()), stem) &&
           candidate.find('.', stem.size()) == std::string_view::npos && HasAudioExtension(candidate);
  });
  if (!converted) return false;
  path = folder + "/" + *converted;
  return true;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool FindNamedFile(const std::string& folder, const std::string& name, std::string& path) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const bool absolute = name.front() == '/';
  if (absolute) {
    if (const std::optional<std::string> spelling = Spelling("", name)) {
      path = *spelling;
      return true;
    }
  }
  const std::vector<std::string> parts = Parts(name);
  // All its parts for a relative name, then its last parts, the most of them
  // first, never climbing out of the folder.
  for (std::size_t first = absolute ? 1 : 0; first < parts.size(); ++first) {
    if (first > 0 && std::find(parts.begin() + static_cast<std::ptrdiff_t>(first), parts.end(), "..") != parts.end()) {
      continue;
    }
    if (const std::optional<std::string> found = Follow(folder, parts, first)) {
      path = *found;
      return true;
    }
  }
  return false;
}

Refusal FindBesideImage(const std::string& folder, const std::string& name, FileKind kind, std::string& path) {
  if (FindNamedFile(folder, name, path)) return {};
  const std::vector<std::string> parts = Parts(name);
  if (kind == FileKind::kAudio && !parts.empty() && name.find('\0') == std::string::npos &&
      FindConverted(folder, parts.back(), path)) {
    return {};
  }
  return Refuse(kFileAccess, Excerpt(name) + ": not found beside the sheet");
}

FileMeasure MeasureBesideImage(const std::string& folder, ReadRecord& record) {
  return [folder, &record](const std::string& name, FileKind kind, std::int64_t& size) {
    std::string path;
    if (Refusal missing = FindBesideImage(folder, name, kind, path)) return missing;
    if (kind == FileKind::kAudio) {
      AudioFile file;
      if (const Refusal refusal = ReadAudioFile(path, file)) {
        const std::string why = !refusal.text.empty()                ? refusal.text
                                : refusal.code == kUnknownMedium ? "no decoder reads it"
                                                                 : "cannot be read";
        return Refuse(refusal.code, Excerpt(name) + ": " + why);
      }
      record.NotePath(path, kAudioFileRead);
      size = AudioFrames(file.samples, file.rate);
      return Refusal{};
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Refuse(CodeForHostError(errno), Excerpt(name) + ": cannot be read");
    if (!S_ISREG(info.st_mode)) return Refuse(kFileAccess, Excerpt(name) + ": not a regular file");
    record.Note(info, kImageRead);
    size = static_cast<std::int64_t>(info.st_size);
    return Refusal{};
  };
}

Refusal ReadSmallFile(const std::string& path, std::size_t most, std::string& text) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Refuse(CodeForHostError(errno), "cannot be opened");
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return Refuse(CodeForHostError(errno), "cannot be read");
  if (!S_ISREG(info.st_mode)) return Refuse(kFileAccess, "not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > most) {
    return Refuse(kUnknownMedium, std::to_string(info.st_size) + " bytes, more than any sheet (at most " +
                                      std::to_string(most) + ")");
  }
  if (const int code = ReadUpTo(fd.get(), static_cast<std::size_t>(info.st_size), text)) {
    return Refuse(code, "cannot be read");
  }
  return {};
}

}  // namespace dubsort
