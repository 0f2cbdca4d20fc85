#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "acquire/audio/audio_file.h"
#include "program/read_record.h"
#include "program/track_files.h"

namespace dubsort {

// The reader of one kind of place a drive may name: a folder of track files
// or of audio files, a playlist, a CD drive or a disc image. Each shows the
// files of a drive's root folder by name, as the DOS reader opens them, and
// gives the drive's tracks in order, either as the TRACKnn.CDA files it shows
// or one by one itself. The rules of the reading (track 1 up, the first
// failure ends the disc, its code) are the track reader's, for every kind.
class PlaceReader {
 public:
  virtual ~PlaceReader() = default;

  // The first `count` bytes of the file `name` in the place's root folder.
  // Returns 0 or the failure number.
  virtual int ReadFile(const std::string& name, std::size_t count, std::string& bytes) = 0;

  // Whether the tracks are the TRACKnn.CDA files that ReadFile shows, as on
  // a DOS-era CD file system; otherwise ReadTrack gives them.
  virtual bool ShowsTrackFiles() const { return true; }

  // Track `number` (1..99): 0, or the failure number that ends the disc
  // there. The track after the last gives 75 and no reason, as the file after
  // a disc's last track does; any other failure sets `track.refusal` where
  // it can say why, naming the file.
  virtual int ReadTrack(int number, SourceTrack& track);

  // Whether a new reading of the drive looks at the place afresh. A disc's
  // table of contents is read once, as when the disc went in.
  virtual bool LooksAgainForEachReading() const { return true; }
};

// The reader for the place at `path`, of the kind the kinds table finds
// there (a folder by what it holds, a file by its suffix, a device); nothing
// with the refusal when the place cannot be read at all. The place, and
// every file its reader reads (then or later), goes into `record`, which
// outlives the reader.
std::unique_ptr<PlaceReader> OpenPlace(const std::string& path, Refusal& refusal, ReadRecord& record);

// The system's default CD drive; nothing, with 76, when there is none.
std::unique_ptr<PlaceReader> OpenDefaultCdDrive(Refusal& refusal, ReadRecord& record);

// What the files a place reads are to the run, as ReadRecord keeps them.
inline constexpr std::string_view kAudioFileRead = "an audio file being read";
inline constexpr std::string_view kTrackFileRead = "a track file being read";
inline constexpr std::string_view kImageRead = "the disc image being read";

// The length of an audio file as a track's: hundredths, halves to even.
TrackLength AudioTrackLength(const AudioFile& file);

// The title of a file that says none: its name without folder and extension.
std::string TitleFromPath(const std::string& path);

}  // namespace dubsort
