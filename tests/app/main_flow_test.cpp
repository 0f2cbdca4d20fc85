#include <gtest/gtest.h>

#include "app/main_flow.h"
#include "support/expected_screens.h"
#include "support/run_program.h"

namespace dubsort::testing {
namespace {

TEST(Banner, NameInBrightWhiteThenTheRestInLightGrey) {
  TestProgram run;
  run.RunStep(ShowBanner);
  EXPECT_EQ(Foregrounds(run.screen(), 1).substr(0, 10), "FFFFFFF777");
  EXPECT_EQ(run.screen().foreground(), 7);
  EXPECT_EQ(run.screen().background(), 0);
  EXPECT_EQ(run.screen().cursor_row(), 4);
}

TEST(StartUp, AsksForTheDriveAndTheTapeLength) {
  TestProgram run("d:\r");
  EXPECT_EQ(RunAsMain(run), 1);
  EXPECT_EQ(ScreenText(run.screen()), kBanner +
                                          "Your CD drive letter? d:\n"
                                          "Tape length per side (in minutes)\n"
                                          "(e.g. a 60-minute tape is 30 min. per side) ?\n"
                                          "Input past end of file");
  EXPECT_EQ(run.state().DriveLetter, "d");
  EXPECT_EQ(run.state().ProgressMode, 2);
  EXPECT_EQ(run.state().BestShortfall, 999999);
}

TEST(StartUp, TheAlternateDisplayAnswerSwitchesTheIndicatorAndAsksAgain) {
  TestProgram run("0\r86420\r86420\r", "/P:1");
  EXPECT_EQ(RunAsMain(run), 1);
  EXPECT_EQ(ScreenText(run.screen()), kBanner +
                                          "Your CD drive letter? 0\n"
                                          "Tape length per side (in minutes)\n"
                                          "(e.g. a 60-minute tape is 30 min. per side) ? 86420\n"
                                          "\n"
                                          "Alternate progress display selected.\n"
                                          "\n"
                                          "Tape length per side (in minutes)\n"
                                          "(e.g. a 60-minute tape is 30 min. per side) ? 86420\n"
                                          "\n"
                                          "Alternate progress display selected.\n"
                                          "\n"
                                          "Tape length per side (in minutes)\n"
                                          "(e.g. a 60-minute tape is 30 min. per side) ?\n"
                                          "Input past end of file");
  EXPECT_EQ(run.state().ProgressMode, 3);
}

TEST(StartUp, NothingIsAskedWhenTheCommandLineGaveBoth) {
  TestProgram run("", "/D:E /T:45");
  run.files.AddTrack("e:\\TRACK01.CDA", 4, 5, 0);
  EXPECT_EQ(RunAsMain(run), 1);  // the selection screen then runs out of keys
  EXPECT_EQ(run.files.opened.front(), "e:\\TRACK01.CDA");
  EXPECT_EQ(run.state().TapeMinutes, 45);
  EXPECT_EQ(run.state().TrackCount, 1);
  EXPECT_EQ(run.state().ReadFailureCode, 75);
}

TEST(StartUp, EmptyAndZeroTapeAnswersAreTakenAsTheyAre) {
  for (const char* answer : {"\r", "0\r", "-5\r", "22.5\r"}) {
    TestProgram run(std::string("0\r") + answer);
    RunAsMain(run);
    EXPECT_EQ(RowText(run.screen(), 1), kEntryHeading)
        << answer;
  }
}

TEST(StartUp, OnlyTheFirstCharacterOfTheDriveAnswerCounts) {
  TestProgram run("qxyz\r30\r");
  RunAsMain(run);
  EXPECT_EQ(run.state().DriveLetter, "q");
  EXPECT_EQ(run.files.opened.front(), "q:\\TRACK01.CDA");
}

// A failure outside the track reader (here a tape length whose seconds do not
// fit a single) uses the trap up: ProcessTracks starts again, fails again, and
// this time the failure is reported.
TEST(FailureTrap, ASecondFailureIsNamedAndWaitsForAKey) {
  TestProgram run("0\r1E38\r\rx");
  EXPECT_EQ(RunAsMain(run), 1);
  EXPECT_EQ(ScreenText(run.screen()),
            kEntryScreen +
            "Track  1 :\n"
            "Overflow (failure 6 )\n"
            "Hit any key to return to system");
  EXPECT_EQ(run.front_end.keys_waiting(), 0u);
  EXPECT_EQ(run.state().ReadFailureCode, 6);
}

// The failure is named in light grey on black, and the program ends in those
// colours; the rows below the message are as the entry screen cleared them.
TEST(FailureTrap, TheSecondFailureIsNamedInLightGreyOnBlack) {
  TestProgram run("0\r1E38\r\rx");
  EXPECT_EQ(RunAsMain(run), 1);
  const Screen& screen = run.screen();
  ASSERT_EQ(RowText(screen, 6), "Overflow (failure 6 )");
  ASSERT_EQ(RowText(screen, 7), "Hit any key to return to system");
  // The prompt above them stands on blue.
  EXPECT_EQ(Backgrounds(screen, 5), std::string(10, '1') + std::string(70, '0'));
  for (int row = 6; row <= Screen::kTextRows; ++row) {
    EXPECT_EQ(Foregrounds(screen, row), std::string(80, '7')) << row;
    EXPECT_EQ(Backgrounds(screen, row), std::string(80, '0')) << row;
  }
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
}

// The reader's failure uses up the trap and the flow goes on with the
// tracks read; 31 of them are refused right after the reading. (The
// command line is read in lower case, so the paths have a lower-case d.)
TEST(RunProgram, TheEndOfTheDiscGoesOnWithTheTracksRead) {
  TestProgram run("", "/D:D /T:30");
  for (int n = 1; n <= 31; ++n) run.files.AddTrack("d:\\TRACK" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".CDA", 3, 0, 0);

  EXPECT_EQ(RunAsMain(run), 0);
  EXPECT_EQ(run.state().TrackCount, 31);
  EXPECT_EQ(run.state().ReadFailureCode, 75);
  EXPECT_EQ(ScreenText(run.screen()),
            "Accessing CD-ROM...\n"
            "\n"
            "Sorry, process is limited to 30 tracks.");
}

}  // namespace
}  // namespace dubsort::testing
