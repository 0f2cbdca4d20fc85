#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "program/track_files.h"
#include "program/program.h"
#include "console/screen.h"
#include "support/screen_text.h"
#include "support/script_front_end.h"

namespace dubsort::testing {

// Track files kept in memory, by DOS path as the reader forms it
// ("D:\TRACK01.CDA"). A path with no file gives 75 unless `failures` names
// another code for it; `opened` records every path asked for, in order.
class MemoryTrackFiles : public TrackFiles {
 public:
  int ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) override;

  // A 44-byte track file whose length bytes 40, 41, 42 are frames, seconds, minutes.
  void AddTrack(const std::string& dos_path, int minutes, int seconds, int frames);

  // Reads the track file as the base does, then gives the track what
  // `details` holds for its number, as a source that knows titles would.
  int ReadTrack(const std::string& drive_letter, int number, SourceTrack& track) override;

  std::map<std::string, std::string> files;
  std::map<std::string, int> failures;
  std::vector<std::string> opened;
  std::map<int, TrackDetails> details;
};

// One program run in-process: the script front end with `keys` typed ahead,
// in-memory track files, and the context the steps take.
struct TestProgram {
  explicit TestProgram(std::string_view keys = {}, std::string command_line = {});

  // Runs one step (or any code) as main would, catching the program's end;
  // returns the status, or -1 when the step returned normally.
  template <typename Step>
  int RunStep(Step step) {
    try {
      step(program);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return -1;
  }

  const Screen& screen() const { return console.screen(); }
  ProgramState& state() { return program.state; }

  ScriptFrontEnd front_end;
  Console console;
  MemoryTrackFiles files;
  Program program;
};

}  // namespace dubsort::testing
