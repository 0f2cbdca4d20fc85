#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "acquire/acquire.h"
#include "acquire/places/host_track_files.h"
#include "program/program.h"
#include "console/console.h"
#include "console/script_front_end.h"

namespace dubsort::testing {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the test is done.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dubsort-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The names in `folder`, so that a test sees a file left behind.
inline std::set<std::string> FileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// A track file whose length bytes 40, 41, 42 are frames, seconds, minutes.
inline std::string TrackBytes(int minutes, int seconds, int frames) {
  std::string bytes(44, '\0');
  bytes.replace(0, 4, "RIFF");
  bytes.replace(8, 8, "CDDAfmt ");
  bytes[40] = static_cast<char>(frames);
  bytes[41] = static_cast<char>(seconds);
  bytes[42] = static_cast<char>(minutes);
  return bytes;
}

inline DriveMap MapDrive(char letter, const std::string& place) {
  DriveMap drives;
  drives[static_cast<std::size_t>(letter - 'A')] = {DrivePlace::Kind::kPath, place};
  return drives;
}

// A program whose track files are the host's, with the drives given.
struct HostRun {
  explicit HostRun(DriveMap drives, std::string drive_letter = "D")
      : console(front_end), files(OpenHostTrackFiles(std::move(drives))), program{{}, console, *files, {}} {
    program.state.DriveLetter = std::move(drive_letter);
  }

  // Runs the reader; the code of the failure it ended with, or nothing.
  std::optional<int> Read() {
    try {
      ReadTrackFiles(program);
    } catch (const Failure& failure) {
      return failure.code;
    }
    return std::nullopt;
  }

  ProgramState& state() { return program.state; }

  ScriptFrontEnd front_end;
  Console console;
  std::unique_ptr<TrackFiles> files;
  Program program;
};

}  // namespace dubsort::testing
