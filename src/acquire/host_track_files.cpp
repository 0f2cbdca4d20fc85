#include "acquire/host_track_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "acquire/cd_image_track_files.h"
#include "acquire/cd_track_records.h"
#include "console/ascii.h"

#ifndef DUBSORT_HAVE_LIBCDIO
#define DUBSORT_HAVE_LIBCDIO 0
#endif

namespace dubsort {
namespace {

constexpr int kDriveD = 'D' - 'A';

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The place a drive is mapped to is missing: DOS's "path not found".
int PlaceErrorCode(int error) {
  return error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG ? kPathNotFound
                                                                                      : CodeForHostError(error);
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

int ReadUpTo(int fd, std::size_t count, std::string& bytes) {
  std::string buffer(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, buffer.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return CodeForHostError(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buffer.resize(got);
  bytes = std::move(buffer);
  return 0;
}

int ReadRegularFile(int folder, const std::string& name, std::size_t count, std::string& bytes) {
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
  return ReadUpTo(file.get(), count, bytes);
}

int ReadFromFolder(const std::string& folder, const std::string& name, std::size_t count, std::string& bytes) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return PlaceErrorCode(errno);
  const std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
  if (!dir) {
    const int error = errno;
    close(fd);
    return CodeForHostError(error);
  }
  std::string entry;
  if (const int code = FindEntry(dir.get(), name, entry)) return code;
  // The entry is opened relative to the folder still held open, so it is
  // the one just found, wherever the folder's path may lead by now.
  return ReadRegularFile(dirfd(dir.get()), entry, count, bytes);
}

class HostTrackFiles : public TrackFiles {
 public:
  explicit HostTrackFiles(DriveMap drives) : drives_(std::move(drives)) {}

  int ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) override {
    DosPath path;
    if (const int code = ParseDosPath(dos_path, path)) return code;
    const DrivePlace& place = drives_[static_cast<std::size_t>(path.drive)];
    switch (place.kind) {
      case DrivePlace::Kind::kNone:
        return kPathNotFound;
      case DrivePlace::Kind::kDefaultCdDrive:
#if DUBSORT_HAVE_LIBCDIO
        if (!default_drive_) default_drive_ = DefaultCdDrive();
        if (!default_drive_->empty()) return ReadFromPlace(path, *default_drive_, count, bytes);
#endif
        return kPathNotFound;
      case DrivePlace::Kind::kPath:
        break;
    }
    return ReadFromPlace(path, place.path, count, bytes);
  }

 private:
  int ReadFromPlace(const DosPath& path, const std::string& place, std::size_t count, std::string& bytes) {
    struct stat info {};
    if (stat(place.c_str(), &info) != 0) return PlaceErrorCode(errno);
    if (S_ISDIR(info.st_mode)) return ReadFromFolder(place, path.name, count, bytes);
    if (S_ISREG(info.st_mode)) return ReadFromDisc(path, place, DiscSource::kImage, count, bytes);
    if (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)) {
      return ReadFromDisc(path, place, DiscSource::kDevice, count, bytes);
    }
    return kUnknownUnit;  // a FIFO or a socket is no drive
  }

  int ReadFromDisc(const DosPath& path, const std::string& place, DiscSource source, std::size_t count,
                   std::string& bytes) {
#if DUBSORT_HAVE_LIBCDIO
    // The table is read once, as the CD file system read it when the disc
    // went in; every track file after that comes from it.
    std::optional<DiscTable>& disc = discs_[static_cast<std::size_t>(path.drive)];
    if (!disc) {
      DiscTable table;
      if (const int code = ReadDiscTable(place, source, table)) return code;
      disc = std::move(table);
    }
    const std::optional<std::string> file = DiscTrackFile(*disc, path.name);
    if (!file) return kFileAccess;
    bytes = file->substr(0, count);
    return 0;
#else
    // Without libcdio this build knows no kind of unit but a folder.
    (void)path, (void)place, (void)source, (void)count, (void)bytes;
    return kUnknownUnit;
#endif
  }

  DriveMap drives_;
  std::array<std::optional<DiscTable>, 26> discs_;
  std::optional<std::string> default_drive_;
};

}  // namespace

std::string DriveVariable(char letter) { return std::string("DUBSORT_DRIVE_") + letter; }

DriveMap DriveMapFromEnvironment(const std::function<const char*(const char*)>& lookup) {
  DriveMap drives;
  drives[kDriveD].kind = DrivePlace::Kind::kDefaultCdDrive;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char* value = lookup(DriveVariable(letter).c_str());
    if (!value) continue;
    DrivePlace& place = drives[static_cast<std::size_t>(letter - 'A')];
    place.kind = *value ? DrivePlace::Kind::kPath : DrivePlace::Kind::kNone;
    place.path = value;
  }
  return drives;
}

std::unique_ptr<TrackFiles> OpenHostTrackFiles(DriveMap drives) {
  return std::make_unique<HostTrackFiles>(std::move(drives));
}

std::unique_ptr<TrackFiles> OpenHostTrackFiles() {
  return OpenHostTrackFiles(DriveMapFromEnvironment([](const char* name) { return std::getenv(name); }));
}

bool HostReadsDiscs() { return DUBSORT_HAVE_LIBCDIO; }

int ParseDosPath(std::string_view dos_path, DosPath& parsed) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return kPathNotFound;
  const char letter = AsciiUpper(dos_path[0]);
  if (letter < 'A' || letter > 'Z') return kPathNotFound;
  std::string_view name = dos_path.substr(2);
  if (!name.empty() && name.front() == '\\') name.remove_prefix(1);
  // Track files are only ever in a drive's root folder, so a path into a
  // folder below it names nothing here. That also keeps "..\" from
  // climbing out of a mapped folder.
  if (name.find('\\') != std::string_view::npos) return kPathNotFound;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return kFileAccess;
  }
  parsed.drive = letter - 'A';
  parsed.name = std::string(name);
  return 0;
}

int CodeForHostError(int error) {
  switch (error) {
    case ENOMEDIUM:
      return kDriveNotReady;
    case EMEDIUMTYPE:
      return kUnknownMedium;
    case ENXIO:
    case ENODEV:
      return kUnknownUnit;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
    case EBUSY:  // a drive held open exclusively, say by a burning program
      return kFileLocked;
    case EIO:
    case EREMOTEIO:
    case EBADMSG:  // a file system's checksum failure
    case EUCLEAN:  // a damaged file system
      return kDeviceFault;
    default:  // missing, refused (EACCES, EPERM) or anything else about the file
      return kFileAccess;
  }
}

}  // namespace dubsort
