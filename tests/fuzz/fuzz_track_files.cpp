// ReadTrackFiles on arbitrary track files. It reads from track 1 up to the
// first file that cannot be read and throws that failure on; whatever the
// files hold it keeps TrackCount <= 99 and FilesRead == TrackCount, takes the
// seconds and minutes from bytes 41 and 42 and the frames of byte 40 as
// hundredths (each 0 when the file is shorter), leaves the tracks above
// untouched and prints nothing but its one line.
//
// Input, read with FuzzedDataProvider (numbers from the end of the input,
// texts from its front): a byte for the drive letter, the number of files
// (0 to 100: track 100 is never asked for) and the failure of the first
// missing file; then per file a length (0 to 63, so files shorter and longer
// than the 43 bytes read) and that many bytes.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "acquire/acquire.h"
#include "fuzz_check.h"
#include "support/test_program.h"

namespace {

using dubsort::testing::RowText;
using dubsort::testing::TestProgram;

constexpr std::array<int, 8> kFailures = {75, 57, 68, 70, 71, 72, 76, 75};

std::string TrackPath(char drive, int track) {
  std::string path = std::string(1, drive) + ":\\TRACK";
  path += static_cast<char>('0' + track / 10);
  path += static_cast<char>('0' + track % 10);
  return path + ".CDA";
}

std::uint8_t ByteAt(const std::string& file, std::size_t index) {
  return index < file.size() ? static_cast<std::uint8_t>(file[index]) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const char drive = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
  const int file_count = input.ConsumeIntegralInRange<int>(0, 100);
  const int failure = input.PickValueInArray(kFailures);

  TestProgram run;
  run.state().DriveLetter = std::string(1, drive);
  std::array<std::string, 101> files;
  for (int track = 1; track <= file_count; ++track) {
    files[track] = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, 63));
    run.files.files[TrackPath(drive, track)] = files[track];
  }
  const int first_missing = file_count + 1;
  if (first_missing <= 99) run.files.failures[TrackPath(drive, first_missing)] = failure;

  int thrown = 0;
  const int status = run.RunStep([&](dubsort::Program& program) {
    try {
      dubsort::ReadTrackFiles(program);
    } catch (const dubsort::Failure& caught) {
      thrown = caught.code;
    }
  });
  FUZZ_CHECK(status == -1);

  const dubsort::ProgramState& s = run.state();
  const int expected_count = std::min(file_count, 99);
  FUZZ_CHECK(s.TrackCount == expected_count);
  FUZZ_CHECK(s.FilesRead == s.TrackCount);
  FUZZ_CHECK(thrown == (first_missing <= 99 ? failure : 0));
  FUZZ_CHECK(s.ReadFailureCode == thrown);
  for (int track = 1; track <= 99; ++track) {
    if (track <= expected_count) {
      FUZZ_CHECK(s.TrackSeconds[track] == ByteAt(files[track], 41));
      FUZZ_CHECK(s.TrackMinutes[track] == ByteAt(files[track], 42));
      // Frames are 1/75 s and are kept as hundredths; frames x 4/3 never ends in a half.
      FUZZ_CHECK(s.TrackHundredths[track] == std::lround(ByteAt(files[track], 40) * 4 / 3.0));
    } else {
      FUZZ_CHECK(s.TrackSeconds[track] == 0 && s.TrackMinutes[track] == 0 && s.TrackHundredths[track] == 0);
    }
  }
  FUZZ_CHECK(RowText(run.screen(), 1) == "Accessing CD-ROM...");
  for (int row = 2; row <= dubsort::Screen::kRows; ++row) FUZZ_CHECK(RowText(run.screen(), row).empty());
  return 0;
}
