#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "program/failures.h"
#include "program/read_record.h"

namespace dubsort {

// A track's length as its source holds it: minutes, seconds and a part of a
// second counted in CD frames (75 to the second, as a track file and every
// disc format count) or in hundredths (as audio files are measured).
struct TrackLength {
  enum class Unit { kFrames, kHundredths };
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  std::int32_t part = 0;
  Unit unit = Unit::kFrames;
};

// A length of `frames` CD frames, or of `hundredths`, as whole minutes,
// seconds below 60 and the rest.
TrackLength LengthFromFrames(std::int64_t frames);
TrackLength LengthFromHundredths(std::int64_t hundredths);

// One stretch of a track's audio, for whatever plays or records the track.
// Times are CD samples, 1/44,100 s (588 to a CD frame), whatever the file's
// own rate.
struct AudioPiece {
  enum class Coding {
    kSilence,       // no file: a sheet's PREGAP, POSTGAP or SILENCE
    kDecoded,       // the file's decoder, at the file's own rate and channels
    kLittleEndian,  // raw 16-bit stereo at 44.1 kHz, as a disc image's sectors hold it
    kBigEndian,     // the same, the high byte first (a cue sheet's MOTOROLA, cdrdao's raw files)
  };
  Coding coding = Coding::kSilence;
  std::string path = {};     // the file, as the program opens it
  std::int64_t from = 0;     // where it starts: a CD sample of a decoded file, a byte of a raw one
  std::int64_t length = -1;  // CD samples; -1: the rest of the file

  bool Raw() const { return coding == Coding::kLittleEndian || coding == Coding::kBigEndian; }
  bool operator==(const AudioPiece&) const = default;
};

// What a source knows of a track besides its length; empty where it knows
// nothing. Texts are UTF-8 as the source gave them.
struct TrackDetails {
  std::string title;
  std::string artist;
  std::string path;  // the file the track comes from, as the source named it
  std::string album = {};  // the album or disc it comes from
  // The length is the one a list gives for its entry (a playlist's #EXTINF),
  // standing in for a file that could not be read.
  bool length_from_list = false;
  // Where the track's audio is, in order; empty for a track that has none
  // here, with the reason in `without_audio` ("a CD drive: rip it first";
  // empty for a typed length, which no source gives).
  std::vector<AudioPiece> audio = {};
  std::string without_audio = {};
};

// The name of track `number`'s track file, "TRACK07.CDA", and the length its
// record gives: bytes 40, 41 and 42 are the frames, seconds and minutes,
// missing bytes count as 0.
inline constexpr std::size_t kTrackFileBytes = 43;
// Why a track read from its track file has no audio to record.
inline constexpr std::string_view kTrackFileHasNoAudio = "a CD's track file: rip the CD first";
std::string TrackFileName(int number);
TrackLength TrackFileLength(std::string_view record);

// Whether the track table's 16-bit fields hold `length` (at most 32767
// minutes); a longer track is no track a disc has.
bool FitsTrackTable(const TrackLength& length);

// How a track is named to the user: "Artist - Title", or the title alone;
// empty for a track without a title, whatever else is known of it.
std::string TitleLine(const TrackDetails& details);

// What one read of a track gives: the track, or, when the read fails, the
// reason for the user where one is known (the failure number is the read's
// result). A track that is read as well as its source could read it (a
// playlist's length standing in for its file) says how in `remark`.
struct SourceTrack {
  TrackLength length;
  TrackDetails details;
  std::string refusal = {};
  std::string remark = {};
};

// Read-only access to the tracks of the drives, by DOS drive letter. The host
// implementation maps drive letters to places on this machine (folders of
// track files or audio files, playlists, disc images, CD drives); tests use
// files kept in memory.
class TrackFiles {
 public:
  virtual ~TrackFiles() = default;

  // Opens the file by DOS path ("D:\TRACK01.CDA") for reading only (never
  // creating it), reads up to `count` bytes from its start into `bytes` and
  // closes it. Returns 0, or the failure number of the open or the read.
  virtual int ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) = 0;

  // Reads track `number` (1..99) of the drive `drive_letter` names, the
  // letter exactly as held. Returns 0, or the failure number that ends the
  // disc there. This one reads the drive's track file, "D:\TRACKnn.CDA":
  // bytes 40, 41 and 42 of it are the length's frames, seconds and minutes,
  // missing bytes count as 0, and it has no details. A source that is not a
  // folder of track files gives its own tracks instead.
  virtual int ReadTrack(const std::string& drive_letter, int number, SourceTrack& track);

  // The files read so far, which nothing the program writes may replace;
  // the readers of sources named on the command line note theirs here too.
  const ReadRecord& read_record() const { return read_record_; }
  ReadRecord& read_record() { return read_record_; }

 protected:
  ReadRecord read_record_;
};

}  // namespace dubsort
