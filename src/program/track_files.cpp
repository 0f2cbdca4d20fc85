/*
 * Turns the opening bytes of a CD track file into a track length, and splits plain counts of
 * frames or hundredths into the same form. ReadTrack is the default way to read a track: it builds
 * the DOS path, has the derived class's ReadStart fetch the bytes, and decodes them into the
 * caller's track.
 */
#include "program/track_files.h"

#include <cstdint>
#include <limits>

namespace dubsort {
namespace {

constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::int64_t kHundredthsPerSecond = 100;

// Bytes 0..42 of a track file: everything up to the length's minutes byte.
constexpr std::size_t kFramesByte = 40;
constexpr std::size_t kSecondsByte = 41;
constexpr std::size_t kMinutesByte = 42;

// 10,000 frames at 75 a second are 133 whole seconds, so 2 minutes, 13 seconds and part 25.
// Minutes are not carried into hours.
TrackLength Split(std::int64_t count, std::int64_t per_second, TrackLength::Unit unit) {
  const std::int64_t seconds = count / per_second;
  return {static_cast<std::int32_t>(seconds / 60), static_cast<std::int32_t>(seconds % 60),
          static_cast<std::int32_t>(count % per_second), unit};
}

// "D:\TRACK07.CDA": the drive letter exactly as held, never case-converted.
std::string TrackFilePath(const std::string& drive_letter, int track) {
  return drive_letter + ":\\" + TrackFileName(track);
}

std::int32_t ByteAt(std::string_view bytes, std::size_t index) {
  // The cast to unsigned keeps a byte above 127 from turning negative where char is signed.
  return index < bytes.size() ? static_cast<std::uint8_t>(bytes[index]) : 0;
}

}  // namespace

TrackLength LengthFromFrames(std::int64_t frames) {
  return Split(frames, kFramesPerSecond, TrackLength::Unit::kFrames);
}

TrackLength LengthFromHundredths(std::int64_t hundredths) {
  return Split(hundredths, kHundredthsPerSecond, TrackLength::Unit::kHundredths);
}

std::string TitleLine(const TrackDetails& details) {
  if (details.title.empty() || details.artist.empty()) return details.title;
  return details.artist + " - " + details.title;
}

std::string TrackFileName(int number) {
  std::string name = "TRACK";
  // Gives exactly two digits for 0..99 (7 becomes "07"); 100 would put ':' in the tens place.
  name += static_cast<char>('0' + number / 10);
  name += static_cast<char>('0' + number % 10);
  return name + ".CDA";
}

TrackLength TrackFileLength(std::string_view record) {
  return {ByteAt(record, kMinutesByte), ByteAt(record, kSecondsByte), ByteAt(record, kFramesByte),
          TrackLength::Unit::kFrames};
}

// Seconds of 60 or more pass, since only the range of each field is tested; the unit is not looked
// at.
bool FitsTrackTable(const TrackLength& length) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int16_t>::max();
  return length.minutes >= 0 && length.minutes <= kMost && length.seconds >= 0 && length.seconds <= kMost &&
         length.part >= 0 && length.part <= 255;
}

int TrackFiles::ReadTrack(const std::string& drive_letter, int number, SourceTrack& track) {
  std::string bytes;
  // A failed read returns before `track` is touched, so the caller's values survive it.
  if (const int code = ReadStart(TrackFilePath(drive_letter, number), kTrackFileBytes, bytes)) return code;
  // Clears what an earlier read left, such as a title or a remark.
  track = {};
  track.length = TrackFileLength(bytes);
  track.details.without_audio = kTrackFileHasNoAudio;
  return 0;
}

}  // namespace dubsort
