#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "acquire/acquire.h"
#include "acquire/places/host_track_files.h"
#include "program/program.h"
#include "console/console.h"
#include "support/script_front_end.h"
#include "support/temp_folder.h"

namespace dubsort::testing {

// Works in `folder` while it lives, as a user who started the program
// there; the folder before is the current one again after.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() {
    std::error_code ignored;
    std::filesystem::current_path(before_, ignored);
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path before_;
};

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
