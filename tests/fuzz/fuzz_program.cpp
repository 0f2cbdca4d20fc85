// The whole program in-process on arbitrary keys, track files and command
// lines. Whatever comes in, the run ends by ending the program with status 0
// or 1, and on every wait for a key and at the end: row 25 was never written,
// the cursor stands on the screen (rows 1-24, columns 1-80 or the pending
// wrap), and the state keeps its limits (TrackCount at most 99, at most 30
// once the selection list exists, SelectedCount within 0..TrackCount); and
// the final screen shows the last output of the end that was taken.
//
// Input, read with FuzzedDataProvider (numbers from the end of the input,
// texts from its front): a byte giving the number of track files, one the
// drive letter they are on, one the failure of the first missing one; three
// bytes per file (frames, seconds, minutes); a length and that many bytes of
// command line; the rest is typed ahead as keys.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <fuzzer/FuzzedDataProvider.h>

#include "app/command_line.h"
#include "app/main_flow.h"
#include "fuzz_check.h"
#include "support/expected_screens.h"
#include "support/test_program.h"

namespace {

using dubsort::Screen;

constexpr std::array<int, 8> kFailures = {75, 57, 68, 70, 71, 72, 76, 75};

std::string TrackPath(char drive, int track) {
  std::string path = std::string(1, drive) + ":\\TRACK";
  path += static_cast<char>('0' + track / 10);
  path += static_cast<char>('0' + track % 10);
  return path + ".CDA";
}

// Mostly small discs; now and then one around the 30-track limit, or all 99.
int FileCount(std::uint8_t choice) {
  if (choice < 208) return choice % 13;
  if (choice < 255) return 26 + (choice - 208) % 8;
  return 99;
}

void CheckInvariants(const Screen& screen, const dubsort::ProgramState& s) {
  for (int column = 1; column <= Screen::kColumns; ++column) {
    FUZZ_CHECK(screen.at(Screen::kRows, column) == dubsort::Cell{});
  }
  FUZZ_CHECK(screen.cursor_row() >= 1 && screen.cursor_row() <= Screen::kTextRows);
  FUZZ_CHECK(screen.cursor_column() >= 1 && screen.cursor_column() <= Screen::kColumns + 1);
  FUZZ_CHECK(s.TrackCount >= 0 && s.TrackCount <= 99);
  // The selection list is created right after the limit check.
  if (!s.ListLines.empty()) FUZZ_CHECK(s.TrackCount <= 30);
  FUZZ_CHECK(s.SelectedCount >= 0 && s.SelectedCount <= s.TrackCount);
}

bool ScreenShows(const Screen& screen, std::string_view text) {
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    if (dubsort::testing::RowText(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int file_count = FileCount(input.ConsumeIntegral<std::uint8_t>());
  const char drive = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
  const int failure = input.PickValueInArray(kFailures);
  std::array<std::uint8_t, 3> length{};
  dubsort::testing::MemoryTrackFiles disc;
  for (int track = 1; track <= file_count; ++track) {
    for (std::uint8_t& byte : length) byte = input.ConsumeIntegral<std::uint8_t>();
    disc.AddTrack(TrackPath(drive, track), length[2], length[1], length[0]);
  }
  if (file_count < 99) disc.failures[TrackPath(drive, file_count + 1)] = failure;
  // As main takes it: arguments cannot hold a NUL, leading blanks go.
  std::string argument = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 23));
  argument.resize(argument.find('\0') == std::string::npos ? argument.size() : argument.find('\0'));
  const char* argv[] = {"dubsort", argument.c_str(), nullptr};
  const std::string command_line = dubsort::JoinCommandLine(2, argv);

  dubsort::testing::TestProgram run(input.ConsumeRemainingBytesAsString(), command_line);
  run.files.files = std::move(disc.files);
  run.files.failures = std::move(disc.failures);
  run.front_end.on_wait = [&run](const Screen& screen) { CheckInvariants(screen, run.state()); };
  bool returned = false;
  int status = -1;
  try {
    dubsort::RunProgram(run.program);
    returned = true;
  } catch (const dubsort::ProgramEnd& end) {
    status = end.status;
  }
  FUZZ_CHECK(!returned);
  FUZZ_CHECK(status == 0 || status == 1);
  CheckInvariants(run.screen(), run.state());
  // FUZZ_SHOW=1 prints the final screen, for looking into a finding.
  static const bool show = std::getenv("FUZZ_SHOW") != nullptr;
  if (show) {
    std::fprintf(stderr, "status %d, command line \"%s\", %g track files read, %d tracks, %d marked\n%s\n", status,
                 command_line.c_str(), static_cast<double>(run.state().FilesRead), run.state().TrackCount,
                 run.state().SelectedCount, dubsort::testing::ScreenText(run.screen()).c_str());
  }
  // Every end shows what it ends with.
  const Screen& screen = run.screen();
  if (status == 1) {
    FUZZ_CHECK(ScreenShows(screen, "Input past end of file") || ScreenShows(screen, "Hit any key to return to system"));
  } else {
    FUZZ_CHECK(ScreenShows(screen, "--Command-line options--") ||
               ScreenShows(screen, "Enter tracks manually (Y/N)?") ||
               ScreenShows(screen, "Sorry, process is limited to 30 tracks.") ||
               ScreenShows(screen, dubsort::testing::kSelectionHeading) ||
               ScreenShows(screen, "All tracks will fit on SIDE ONE. No optimisation necessary.") ||
               ScreenShows(screen, "Cancelled: Program was aborted by the user.") ||
               ScreenShows(screen, "TRACKS: SIDE TWO"));
  }
  return 0;
}
