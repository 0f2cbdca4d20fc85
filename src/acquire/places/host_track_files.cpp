#include "acquire/places/host_track_files.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <utility>

#include "acquire/places/host_errors.h"
#include "acquire/places/place_reader.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr int kDriveD = 'D' - 'A';

// The drive index of a drive letter as held (either case), or -1.
int DriveIndex(const std::string& drive_letter) {
  if (drive_letter.size() != 1) return -1;
  const char letter = AsciiUpper(drive_letter[0]);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

class HostTrackFiles : public TrackFiles {
 public:
  explicit HostTrackFiles(DriveMap drives) : drives_(std::move(drives)) {}

  int ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) override {
    return Guarded([&] {
      DosPath path;
      if (const int code = ParseDosPath(dos_path, path)) return code;
      Refusal refusal;
      PlaceReader* place = Place(path.drive, false, refusal);
      return place ? place->ReadFile(path.name, count, bytes) : refusal.code;
    });
  }

  // Every kind of place gives its tracks here, in order; the rules of the
  // reading are the track reader's. Track 1 starts a new reading, so the
  // place is looked at afresh then. A failure of the machine's ends the
  // disc with its reason for the user.
  int ReadTrack(const std::string& drive_letter, int number, SourceTrack& track) override {
    machine_failure_.clear();
    const int code = Guarded([&] {
      const int drive = DriveIndex(drive_letter);
      if (drive < 0) return TrackFiles::ReadTrack(drive_letter, number, track);
      Refusal refusal;
      PlaceReader* place = Place(drive, number == 1, refusal);
      if (!place) {
        track.refusal = std::move(refusal.text);
        return refusal.code;
      }
      if (place->ShowsTrackFiles()) return TrackFiles::ReadTrack(drive_letter, number, track);
      return place->ReadTrack(number, track);
    });
    if (code != 0 && !machine_failure_.empty()) track.refusal = std::exchange(machine_failure_, {});
    return code;
  }

 private:
  // Runs `read`, giving the number of a failure of the machine's that it
  // meets (HostFailure, or memory running out), whose line it keeps.
  template <typename Read>
  int Guarded(const Read& read) {
    Refusal failure;
    try {
      return read();
    } catch (const HostFailure& thrown) {
      failure = thrown.refusal;
    } catch (const std::bad_alloc&) {
      failure = MachineFailure(ENOMEM);
    }
    machine_failure_ = std::move(failure.text);
    return failure.code;
  }

  // The reader of drive `drive`'s place, opened when first needed (or, with
  // `fresh`, again) and kept while it can be read.
  PlaceReader* Place(int drive, bool fresh, Refusal& refusal) {
    std::unique_ptr<PlaceReader>& reader = readers_[static_cast<std::size_t>(drive)];
    if (reader && fresh && reader->LooksAgainForEachReading()) reader.reset();
    if (reader) return reader.get();
    const DrivePlace& place = drives_[static_cast<std::size_t>(drive)];
    switch (place.kind) {
      case DrivePlace::Kind::kNone:
        refusal = Refuse(kPathNotFound);
        break;
      case DrivePlace::Kind::kDefaultCdDrive:
        reader = OpenDefaultCdDrive(refusal, read_record_);
        break;
      case DrivePlace::Kind::kPath:
        reader = OpenPlace(place.path, refusal, read_record_);
        if (!reader) refusal = Within(place.path, std::move(refusal));
        break;
    }
    return reader.get();
  }

  DriveMap drives_;
  std::array<std::unique_ptr<PlaceReader>, 26> readers_;
  std::string machine_failure_;  // the line of the last failure of the machine's, for the track that met it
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

}  // namespace dubsort
