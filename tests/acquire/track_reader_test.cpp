/*
 * Runs the track reader against a simulated disc and checks what it leaves behind. A test prepares
 * the files, planted failures and drive letter of a TestProgram, then calls ReadTracks, which runs
 * ReadTrackFiles and hands back its failure code. Files are opened from number 1 upward until one
 * fails or number 99 is read, so a disc with fewer tracks ends in failure 75. The checks then look
 * at the counters, the track arrays (indexed from 1), the opened paths and the screen.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "acquire/acquire.h"
#include "console/colours.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

// Pads the number to two digits, so 9 gives TRACK09 and 10 gives TRACK10. The drive is put in
// front unchanged.
std::string TrackPath(const std::string& drive, int track) {
  return drive + ":\\TRACK" + (track < 10 ? "0" : "") + std::to_string(track) + ".CDA";
}

// Runs the reader as the main flow does; gives the code of the failure it
// ended with, or nothing when it returned.
std::optional<int> ReadTracks(TestProgram& run) {
  std::optional<int> failure;
  const int status = run.RunStep([&](Program& program) {
    // The failure is caught inside the step, so RunStep sees a step that simply returned and gives
    // -1. Another status would mean that the program was ended.
    try {
      ReadTrackFiles(program);
    } catch (const Failure& caught) {
      failure = caught.code;
    }
  });
  EXPECT_EQ(status, -1) << "the reader never ends the program";
  return failure;
}

struct Length {
  int minutes, seconds, frames;
};

// ---- Whole discs ----

TEST(ReadTrackFiles, TwelveTrackDiscEndsAtTheMissingThirteenthFile) {
  const std::vector<Length> lengths = {{3, 45, 12}, {4, 2, 74}, {5, 10, 0},  {2, 59, 37}, {6, 1, 38},  {3, 3, 3},
                                       {4, 44, 44}, {7, 0, 15}, {3, 30, 60}, {4, 15, 1},  {2, 22, 2}, {8, 8, 70}};
  TestProgram run;
  run.state().DriveLetter = "D";
  for (int n = 1; n <= 12; ++n) {
    const Length& l = lengths[static_cast<std::size_t>(n - 1)];
    run.files.AddTrack(TrackPath("D", n), l.minutes, l.seconds, l.frames);
  }

  // Failure 75 is the normal end of a disc here: the missing file 13 raises it, and the twelve
  // tracks before it still count.
  EXPECT_EQ(ReadTracks(run), 75);
  EXPECT_EQ(run.state().TrackCount, 12);
  EXPECT_EQ(run.state().FilesRead, 12);
  EXPECT_EQ(run.state().ReadFailureCode, 75);
  EXPECT_EQ(ScreenText(run.screen()), "Accessing CD-ROM...");
  EXPECT_EQ(run.screen().cursor_row(), 2);
  EXPECT_EQ(run.screen().cursor_column(), 1);

  std::vector<std::string> expected_paths;
  // Thirteen paths for twelve tracks, because the attempt that failed is listed too.
  for (int n = 1; n <= 13; ++n) expected_paths.push_back(TrackPath("D", n));
  EXPECT_EQ(run.files.opened, expected_paths);

  // Frames are turned into hundredths: x 100 / 75, halves to even.
  const int hundredths[] = {16, 99, 0, 49, 51, 4, 59, 20, 80, 1, 3, 93};
  // For example, 74 frames give 98.67, stored as 99, and 37 give 49.33, stored as 49. Whole frames
  // only give thirds, so no exact half turns up.
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const Length& l = lengths[static_cast<std::size_t>(n - 1)];
    EXPECT_EQ(run.state().TrackMinutes[n], l.minutes);
    EXPECT_EQ(run.state().TrackSeconds[n], l.seconds);
    EXPECT_EQ(run.state().TrackHundredths[n], hundredths[n - 1]);
  }
  EXPECT_EQ(run.state().TrackMinutes[13], 0);
  EXPECT_EQ(run.state().TrackSeconds[13], 0);
  EXPECT_EQ(run.state().TrackHundredths[13], 0);
}

TEST(ReadTrackFiles, AllNinetyNineFilesAreReadAndNoFailureIsLeft) {
  TestProgram run;
  run.state().DriveLetter = "D";
  // The remainders vary each field but keep it in its usual range: track 99 gets 99 % 60 = 39
  // minutes, 693 % 60 = 33 seconds and 99 % 75 = 24 frames.
  for (int n = 1; n <= 99; ++n) run.files.AddTrack(TrackPath("D", n), n % 60, (n * 7) % 60, n % 75);

  // The reader stops after number 99 without trying a hundredth file, so it returns normally and
  // the failure code stays 0.
  EXPECT_EQ(ReadTracks(run), std::nullopt);
  EXPECT_EQ(run.state().TrackCount, 99);
  EXPECT_EQ(run.state().FilesRead, 99);
  EXPECT_EQ(run.state().ReadFailureCode, 0);
  ASSERT_EQ(run.files.opened.size(), 99u);
  EXPECT_EQ(run.files.opened[0], "D:\\TRACK01.CDA");
  EXPECT_EQ(run.files.opened[8], "D:\\TRACK09.CDA");
  EXPECT_EQ(run.files.opened[9], "D:\\TRACK10.CDA");
  EXPECT_EQ(run.files.opened[98], "D:\\TRACK99.CDA");
  EXPECT_EQ(run.state().TrackMinutes[99], 39);
  EXPECT_EQ(run.state().TrackSeconds[99], 33);
  EXPECT_EQ(run.state().TrackHundredths[99], 32);  // 24 frames
  EXPECT_EQ(ScreenText(run.screen()), "Accessing CD-ROM...");
}

// ---- The first file fails ----

TEST(ReadTrackFiles, AFailureAtTheFirstFileLeavesNoTrackAndItsCode) {
  struct Case {
    const char* what;
    int code;  // 0: the file is simply not there
    int expected;
  };
  const Case cases[] = {
      {"an empty drive", 71, 71},
      {"a data disc: no track files", 0, 75},
      {"a drive letter that names no drive", 76, 76},
      {"a device failure", 57, 57},
      {"an unknown unit", 68, 68},
      {"a file locked by another program", 70, 70},
      {"a medium of unknown kind", 72, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram run;
    run.state().DriveLetter = "E";
    if (c.code != 0) run.files.failures[TrackPath("E", 1)] = c.code;
    // File 2 exists so that the single opened path below proves the reader stopped at the first
    // failure instead of skipping that file.
    run.files.AddTrack(TrackPath("E", 2), 1, 2, 3);  // never reached

    EXPECT_EQ(ReadTracks(run), c.expected);
    EXPECT_EQ(run.state().TrackCount, 0);
    EXPECT_EQ(run.state().FilesRead, 0);
    EXPECT_EQ(run.state().ReadFailureCode, c.expected);
    EXPECT_EQ(run.files.opened, std::vector<std::string>{"E:\\TRACK01.CDA"});
    EXPECT_EQ(ScreenText(run.screen()), "Accessing CD-ROM...");
    EXPECT_EQ(run.state().TrackMinutes[1], 0);
  }
}

TEST(ReadTrackFiles, AFailureInTheMiddleLeavesThatEntryAsItWas) {
  TestProgram run;
  run.state().DriveLetter = "D";
  for (int n = 1; n <= 6; ++n) run.files.AddTrack(TrackPath("D", n), 4, 4, 4);
  // File 5 was added too, so the planted failure has to win over its contents. The odd values set
  // next differ from both 4 and 0, so a store or a clearing by the failed read would show.
  run.files.failures[TrackPath("D", 5)] = 57;
  run.state().TrackMinutes[5] = 11;
  run.state().TrackSeconds[5] = 22;
  run.state().TrackHundredths[5] = 33;

  EXPECT_EQ(ReadTracks(run), 57);
  EXPECT_EQ(run.state().TrackCount, 4);
  EXPECT_EQ(run.state().ReadFailureCode, 57);
  EXPECT_EQ(run.state().TrackMinutes[5], 11);
  EXPECT_EQ(run.state().TrackSeconds[5], 22);
  EXPECT_EQ(run.state().TrackHundredths[5], 33);
  EXPECT_EQ(run.state().TrackMinutes[6], 0);
  EXPECT_EQ(run.files.opened.size(), 5u);
}

// ---- The path ----

TEST(ReadTrackFiles, TheDriveLetterIsUsedAsHeld) {
  TestProgram run;
  // The reader does not change the letter's case, and the simulated files are matched by exact
  // path, so d: does not find the file added under D:.
  run.state().DriveLetter = "d";
  run.files.AddTrack("D:\\TRACK01.CDA", 1, 1, 1);  // not what a lower-case d asks for

  EXPECT_EQ(ReadTracks(run), 75);
  EXPECT_EQ(run.files.opened, std::vector<std::string>{"d:\\TRACK01.CDA"});
  EXPECT_EQ(run.state().TrackCount, 0);
}

TEST(ReadTrackFiles, AnEmptyDriveLetterGivesAPathThatCannotBeOpened) {
  TestProgram run;
  // The reader does not test the letter beforehand: the message is printed, the path starts at the
  // colon, and the failure comes from trying to open it.
  run.state().DriveLetter = "";

  EXPECT_EQ(ReadTracks(run), 75);
  EXPECT_EQ(run.files.opened, std::vector<std::string>{":\\TRACK01.CDA"});
  EXPECT_EQ(run.state().TrackCount, 0);
  EXPECT_EQ(ScreenText(run.screen()), "Accessing CD-ROM...");
}

// ---- The bytes of a track file ----

TEST(ReadTrackFiles, LengthBytesBecomeMinutesSecondsAndHundredths) {
  struct Case {
    int frames, seconds, minutes;
    int hundredths;
  };
  // The bytes are not checked; frames beyond 74 are rescaled all the same.
  const Case cases[] = {
      {74, 59, 3, 99},   {15, 0, 0, 20},  {200, 75, 255, 267}, {0, 0, 0, 0},    {1, 1, 1, 1},
      {2, 2, 2, 3},      {37, 30, 10, 49}, {38, 30, 10, 51},   {75, 60, 99, 100}, {255, 255, 255, 340},
  };
  // 200 frames give 266.67, stored as 267, and 75 give 100. Nothing is carried into the seconds,
  // so hundredths can go beyond 99.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bytes 40..42 = " << c.frames << ", " << c.seconds << ", " << c.minutes);
    TestProgram run;
    run.state().DriveLetter = "D";
    run.files.AddTrack(TrackPath("D", 1), c.minutes, c.seconds, c.frames);

    EXPECT_EQ(ReadTracks(run), 75);
    EXPECT_EQ(run.state().TrackCount, 1);
    EXPECT_EQ(run.state().TrackMinutes[1], c.minutes);
    EXPECT_EQ(run.state().TrackSeconds[1], c.seconds);
    EXPECT_EQ(run.state().TrackHundredths[1], c.hundredths);
    // These fields still hold the raw values of file 1, with the frames not converted, although
    // the attempt at file 2 has failed since.
    EXPECT_EQ(run.state().CurrentMinutes, c.minutes);
    EXPECT_EQ(run.state().CurrentSeconds, c.seconds);
    EXPECT_EQ(run.state().CurrentFrames, c.frames);
  }
}

TEST(ReadTrackFiles, ShortFilesCountAsReadWithTheMissingBytesZero) {
  struct Case {
    const char* what;
    // The size file 1 is cut to. Byte 40 holds the frames, 41 the seconds and 42 the minutes, so
    // 42 bytes keep the first two.
    std::size_t size;
    int minutes, seconds, hundredths;
  };
  const Case cases[] = {
      {"41 bytes: frames only", 41, 0, 0, 99},
      {"42 bytes: frames and seconds", 42, 0, 59, 99},
      {"43 bytes: all three", 43, 3, 59, 99},
      {"an empty file", 0, 0, 0, 0},
      {"40 bytes: none of them", 40, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram run;
    run.state().DriveLetter = "D";
    run.files.AddTrack(TrackPath("D", 1), 3, 59, 74);
    run.files.files[TrackPath("D", 1)].resize(c.size);
    // A complete second file shows that a short one does not stop the reading.
    run.files.AddTrack(TrackPath("D", 2), 1, 0, 0);

    EXPECT_EQ(ReadTracks(run), 75);
    EXPECT_EQ(run.state().TrackCount, 2);
    EXPECT_EQ(run.state().TrackMinutes[1], c.minutes);
    EXPECT_EQ(run.state().TrackSeconds[1], c.seconds);
    EXPECT_EQ(run.state().TrackHundredths[1], c.hundredths);
    EXPECT_EQ(run.state().TrackMinutes[2], 1);
  }
}

TEST(ReadTrackFiles, PrintsInTheColoursInEffect) {
  TestProgram run;
  run.state().DriveLetter = "D";
  run.console.SetColours(colour::kYellow, colour::kBlue);

  EXPECT_EQ(ReadTracks(run), 75);
  // Each character is the hexadecimal digit of one cell's colour, E for yellow and 1 for blue; 19
  // is the length of the message.
  EXPECT_EQ(Foregrounds(run.screen(), 1).substr(0, 19), std::string(19, 'E'));
  EXPECT_EQ(Backgrounds(run.screen(), 1).substr(0, 19), std::string(19, '1'));
}

}  // namespace
}  // namespace dubsort::testing
