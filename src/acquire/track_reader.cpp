#include <cstdint>
#include <string>

#include "acquire/acquire.h"
#include "acquire/track_files.h"

namespace dubsort {
namespace {

constexpr int kLastTrack = 99;
// Bytes 0..42 of a track file: everything up to the length's minutes byte.
constexpr std::size_t kBytesRead = 43;
constexpr std::size_t kFramesByte = 40;
constexpr std::size_t kSecondsByte = 41;
constexpr std::size_t kMinutesByte = 42;

// "D:\TRACK07.CDA": the drive letter exactly as held, never case-converted.
std::string TrackFilePath(const std::string& drive_letter, int track) {
  std::string path = drive_letter + ":\\TRACK";
  path += static_cast<char>('0' + track / 10);
  path += static_cast<char>('0' + track % 10);
  return path + ".CDA";
}

// A CD frame is 1/75 s but the times are kept in hundredths, so the frames
// are rescaled: frames x 100 / 75, rounded to the nearest, halves to even.
// Done in integers so that no float ever sees the byte.
std::int16_t FramesToHundredths(int frames) {
  const int scaled = frames * 100;
  int hundredths = scaled / 75;
  const int twice_remainder = 2 * (scaled % 75);
  if (twice_remainder > 75 || (twice_remainder == 75 && hundredths % 2 == 1)) ++hundredths;
  return static_cast<std::int16_t>(hundredths);
}

std::uint8_t ByteAt(const std::string& bytes, std::size_t index) {
  return index < bytes.size() ? static_cast<std::uint8_t>(bytes[index]) : 0;
}

}  // namespace

void ReadTrackFiles(Program& program) {
  ProgramState& s = program.state;
  program.console.PrintText("Accessing CD-ROM...");
  for (int track = 1; track <= kLastTrack; ++track) {
    std::string bytes;
    // The disc has no other end mark than the first file that cannot be
    // read: normally the one after its last track, which does not exist.
    if (const int code = program.files.ReadStart(TrackFilePath(s.DriveLetter, track), kBytesRead, bytes)) {
      s.TrackCount = static_cast<std::int16_t>(s.FilesRead);
      s.ReadFailureCode = static_cast<float>(code);
      throw Failure{code};
    }
    s.CurrentFrames = ByteAt(bytes, kFramesByte);
    s.CurrentSeconds = ByteAt(bytes, kSecondsByte);
    s.CurrentMinutes = ByteAt(bytes, kMinutesByte);
    s.TrackMinutes[track] = static_cast<std::int16_t>(s.CurrentMinutes);
    s.TrackSeconds[track] = static_cast<std::int16_t>(s.CurrentSeconds);
    s.TrackHundredths[track] = FramesToHundredths(s.CurrentFrames);
    s.FilesRead += 1;
  }
  s.TrackCount = static_cast<std::int16_t>(s.FilesRead);
}

}  // namespace dubsort
