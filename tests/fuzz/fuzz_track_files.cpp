// ReadTrackFiles on arbitrary track files. It reads from track 1 up to the
// first file that cannot be read and throws that failure on; whatever the
// files hold it keeps TrackCount <= 99 and FilesRead == TrackCount, takes the
// seconds and minutes from bytes 41 and 42 and the frames of byte 40 as
// hundredths (each 0 when the file is shorter), leaves the tracks above
// untouched and prints nothing but its one line.
//
// Input: byte 0 is the drive letter, byte 1 the number of files (modulo
// 101: track 100 is never asked for) and byte 2 chooses the failure of the
// first missing file; then per file one length byte (modulo 64, so files
// shorter and longer than the 43 bytes read) and that many bytes.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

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

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Take(std::size_t count) {
    count = std::min(count, size_ - at_);
    std::string taken(reinterpret_cast<const char*>(data_) + at_, count);
    at_ += count;
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

std::uint8_t ByteAt(const std::string& file, std::size_t index) {
  return index < file.size() ? static_cast<std::uint8_t>(file[index]) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes input(data, size);
  const char drive = static_cast<char>(input.Next());
  const int file_count = input.Next() % 101;
  const int failure = kFailures[input.Next() % kFailures.size()];

  TestProgram run;
  run.state().DriveLetter = std::string(1, drive);
  std::array<std::string, 101> files;
  for (int track = 1; track <= file_count; ++track) {
    files[track] = input.Take(input.Next() % 64);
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
