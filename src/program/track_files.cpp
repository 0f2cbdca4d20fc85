#include "program/track_files.h"

#include <cstdint>

namespace dubsort {
namespace {

constexpr std::int64_t kFramesPerSecond = 75;
constexpr std::int64_t kHundredthsPerSecond = 100;

// Bytes 0..42 of a track file: everything up to the length's minutes byte.
constexpr std::size_t kBytesRead = 43;
constexpr std::size_t kFramesByte = 40;
constexpr std::size_t kSecondsByte = 41;
constexpr std::size_t kMinutesByte = 42;

TrackLength Split(std::int64_t count, std::int64_t per_second, TrackLength::Unit unit) {
  const std::int64_t seconds = count / per_second;
  return {static_cast<std::int32_t>(seconds / 60), static_cast<std::int32_t>(seconds % 60),
          static_cast<std::int32_t>(count % per_second), unit};
}

// "D:\TRACK07.CDA": the drive letter exactly as held, never case-converted.
std::string TrackFilePath(const std::string& drive_letter, int track) {
  std::string path = drive_letter + ":\\TRACK";
  path += static_cast<char>('0' + track / 10);
  path += static_cast<char>('0' + track % 10);
  return path + ".CDA";
}

std::int32_t ByteAt(const std::string& bytes, std::size_t index) {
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

int TrackFiles::ReadTrack(const std::string& drive_letter, int number, SourceTrack& track) {
  std::string bytes;
  if (const int code = ReadStart(TrackFilePath(drive_letter, number), kBytesRead, bytes)) return code;
  track = {};
  track.length = {ByteAt(bytes, kMinutesByte), ByteAt(bytes, kSecondsByte), ByteAt(bytes, kFramesByte),
                  TrackLength::Unit::kFrames};
  return 0;
}

}  // namespace dubsort
