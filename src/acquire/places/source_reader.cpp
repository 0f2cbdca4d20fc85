#include "acquire/places/source_reader.h"

#include <cerrno>
#include <new>

#include "acquire/places/host_errors.h"
#include "acquire/places/place_reader.h"

namespace dubsort {
namespace {

// What a failure number means for a source named on the command line, where
// the place gave no reason of its own.
std::string CodeReason(int code) {
  switch (code) {
    case kDeviceFault: return "input/output error";
    case kUnknownUnit: return "not a file, a folder or a CD drive that dubsort can read";
    case kFileLocked: return "in use by another program";
    case kDriveNotReady: return "no disc in the drive";
    case kUnknownMedium: return "not a kind of source dubsort reads";
    case kPathNotFound: return "no such file or folder";
    default: return "cannot be read";
  }
}

Refusal Named(const std::string& path, Refusal refusal) {
  if (refusal.text.empty()) refusal.text = path + ": " + CodeReason(refusal.code);
  return refusal;
}

// Track `number` of the place: from the TRACKnn.CDA file it shows, or as the
// place gives it.
int ReadPlaceTrack(PlaceReader& place, int number, SourceTrack& track) {
  if (!place.ShowsTrackFiles()) return place.ReadTrack(number, track);
  std::string record;
  if (const int code = place.ReadFile(TrackFileName(number), kTrackFileBytes, record)) return code;
  track.length = TrackFileLength(record);
  track.details.without_audio = kTrackFileHasNoAudio;
  return 0;
}

// Reads every track of the source at `path` onto `tracks`.
Refusal ReadSource(const std::string& path, std::vector<SourceTrack>& tracks, ReadRecord& record) {
  constexpr int kLastTrack = 99;
  Refusal refusal;
  const std::unique_ptr<PlaceReader> place = OpenPlace(path, refusal, record);
  if (!place) return Named(path, Within(path, std::move(refusal)));
  std::size_t read = 0;
  for (int number = 1; number <= kLastTrack; ++number) {
    SourceTrack track;
    const int code = ReadPlaceTrack(*place, number, track);
    // The track after the last, as after a disc's last track: no reason.
    if (code == kFileAccess && track.refusal.empty()) break;
    if (code != 0) return Named(path, {code, std::move(track.refusal)});
    if (!FitsTrackTable(track.length)) {
      return Refuse(kUnknownMedium, path + ": track " + std::to_string(number) + " is longer than 32767 minutes");
    }
    tracks.push_back(std::move(track));
    ++read;
  }
  if (read == 0) return Refuse(kFileAccess, path + ": no tracks in it");
  return {};
}

}  // namespace

// A failure of the machine's while a source is read (out of descriptors or
// memory) refuses the run with its reason, as any other failure does.
Refusal ReadSources(const std::vector<std::string>& paths, std::vector<SourceTrack>& tracks, ReadRecord& record) {
  for (const std::string& path : paths) {
    Refusal refusal;
    try {
      refusal = ReadSource(path, tracks, record);
    } catch (const HostFailure& failure) {
      refusal = Within(path, failure.refusal);
    } catch (const std::bad_alloc&) {
      refusal = Within(path, MachineFailure(ENOMEM));
    }
    if (refusal) return refusal;
  }
  return {};
}

}  // namespace dubsort
