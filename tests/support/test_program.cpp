/*
 * Serves track files from maps in memory and wires them, with scripted keys, into a program a test
 * can run.
 */
#include "support/test_program.h"

namespace dubsort::testing {

int MemoryTrackFiles::ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) {
  opened.push_back(dos_path);
  // A planned failure comes before the lookup, so it wins even when the path has a file; bytes is
  // then left untouched.
  if (auto failure = failures.find(dos_path); failure != failures.end()) return failure->second;
  auto file = files.find(dos_path);
  if (file == files.end()) return kFileAccess;
  bytes = file->second.substr(0, count);
  return 0;
}

void MemoryTrackFiles::AddTrack(const std::string& dos_path, int minutes, int seconds, int frames) {
  std::string bytes(44, '\0');
  bytes.replace(0, 4, "RIFF");
  bytes.replace(8, 8, "CDDAfmt ");
  // The length is stored smallest unit first: 3 minutes, 25 seconds, 10 frames become the bytes
  // 10, 25, 3.
  bytes[40] = static_cast<char>(frames);
  bytes[41] = static_cast<char>(seconds);
  bytes[42] = static_cast<char>(minutes);
  files[dos_path] = bytes;
}

int MemoryTrackFiles::ReadTrack(const std::string& drive_letter, int number, SourceTrack& track) {
  const int code = TrackFiles::ReadTrack(drive_letter, number, track);
  if (code != 0) return code;
  if (auto known = details.find(number); known != details.end()) track.details = known->second;
  return 0;
}

// Members are built in declaration order, so front_end, console and files must stay declared
// before what takes them.
TestProgram::TestProgram(std::string_view keys, std::string command_line)
    : front_end(keys), console(front_end), program{{}, console, files, std::move(command_line)} {}

}  // namespace dubsort::testing
