/*
 * Drives the manual track entry with keys typed ahead and checks what it leaves on the screen, in
 * the program state and among the unread keys. EntryRun sets the drive letter and failure code,
 * then Enter runs the step; the tests expect -1 when the entry is finished, 0 when the user
 * declines it and 1 when the keys run out. Drive letter "0" leads straight to the prompts, while
 * the other values tried here first bring the read-failure report and its Y/N question. A table of
 * typed lines feeds one parameterized test, which builds a fresh EntryRun for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "acquire/acquire.h"
#include "support/expected_screens.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

// A colour row written as runs: {{'F', 66}, {'7', 14}} is 66 cells of colour
// 15 followed by 14 cells of colour 7.
std::string Runs(std::initializer_list<std::pair<char, int>> runs) {
  // To match a whole screen row the counts must add up to 80, as 66 + 14 do; a negative count
  // would become a huge length in the cast below.
  std::string colours;
  for (const auto& [colour, count] : runs) colours += std::string(static_cast<std::size_t>(count), colour);
  return colours;
}

// A program whose next step is the manual entry, with the given drive letter
// (and failure code for the report) and keys typed ahead.
struct EntryRun {
  // The default drive "0" skips the question, so the keys can begin with the first track's line.
  // With another letter they must answer the question first.
  explicit EntryRun(std::string keys, std::string drive = "0", float failure_code = 0) : run(keys) {
    run.state().DriveLetter = std::move(drive);
    run.state().ReadFailureCode = failure_code;
  }
  // Screen, state and unread keys stay in `run` between calls, so a test can type more and enter
  // again on the same program.
  int Enter() { return run.RunStep(ManualTrackEntry); }
  TestProgram run;
};

// ---- The entry screen ----

TEST(ManualEntryScreen, ShowsTheHeadingThePromptsAndTheRefusals) {
  // Five lines make two tracks: 6:42 is stored, -1:30 and 3:60 are refused and leave the prompt at
  // track 2, 4:05 is stored there, and the empty line at track 3 ends the entry.
  EntryRun entry("6:42\r-1:30\r3:60\r4:05\r\r");
  ASSERT_EQ(entry.Enter(), -1);
  const Screen& screen = entry.run.screen();
  EXPECT_EQ(ScreenText(screen),
            kEntryScreen +
            "Track  1 : 6:42\n"
            "Track  2 : -1:30\n"
            "Very funny.\n"
            "Track  2 : 3:60\n"
            "Invalid, please re-enter...\n"
            "Track  2 : 4:05\n"
            "Track  3 :");
  // The heading is bright white; the example's "Track 1:" and every prompt
  // stand on blue; what the user types and the refusals are light grey on black.
  EXPECT_EQ(Foregrounds(screen, 1), Runs({{'F', 66}, {'7', 14}}));
  EXPECT_EQ(Backgrounds(screen, 1), Runs({{'0', 80}}));
  EXPECT_EQ(Foregrounds(screen, 2), Runs({{'F', 6}, {'7', 74}}));
  // The blue run covers cells 7 to 14, the eight characters of "Track 1:" in the example.
  EXPECT_EQ(Backgrounds(screen, 2), Runs({{'0', 6}, {'1', 8}, {'0', 66}}));
  EXPECT_EQ(Foregrounds(screen, 3), Runs({{'7', 80}}));
  // These rows hold prompts. "Track  1 :" is ten characters wide, hence ten blue cells, and the
  // typed text after it is back on black. Rows 7 and 9, checked below, hold the two refusals and
  // have no blue at all.
  for (int row : {5, 6, 8, 10, 11}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Backgrounds(screen, row), Runs({{'1', 10}, {'0', 70}}));
    EXPECT_EQ(Foregrounds(screen, row), Runs({{'7', 80}}));
  }
  for (int row : {7, 9}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Backgrounds(screen, row), Runs({{'0', 80}}));
    EXPECT_EQ(Foregrounds(screen, row), Runs({{'7', 80}}));
  }
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(entry.run.state().TrackCount, 2);
}

TEST(ManualEntryScreen, TrackNumbersFromTenKeepThePromptTenWide) {
  std::string keys;
  // Track n stands in row n + 4 as long as nothing is refused, so tracks 9, 10 and 11 are looked
  // up in rows 13, 14 and 15.
  for (int i = 0; i < 10; ++i) keys += "1:00\r";
  EntryRun entry(keys + "\r");
  ASSERT_EQ(entry.Enter(), -1);
  EXPECT_EQ(RowText(entry.run.screen(), 13), "Track  9 : 1:00");
  EXPECT_EQ(RowText(entry.run.screen(), 14), "Track 10 : 1:00");
  EXPECT_EQ(RowText(entry.run.screen(), 15), "Track 11 :");
  EXPECT_EQ(Backgrounds(entry.run.screen(), 14), Runs({{'1', 10}, {'0', 70}}));
  EXPECT_EQ(entry.run.state().TrackCount, 10);
}

TEST(ManualEntryScreen, EnterAtTheFirstPromptReturnsNoTracks) {
  EntryRun entry("\r");
  ASSERT_EQ(entry.Enter(), -1);
  EXPECT_EQ(entry.run.state().TrackCount, 0);
  EXPECT_EQ(RowText(entry.run.screen(), 5), "Track  1 :");
}

TEST(ManualEntryScreen, ALineOfBlanksCountsAsEmpty) {
  // The second line is three blanks, which end the entry just as a bare ENTER does, so one track
  // remains.
  EntryRun entry("2:00\r   \r");
  ASSERT_EQ(entry.Enter(), -1);
  EXPECT_EQ(entry.run.state().TrackCount, 1);
}

TEST(ManualEntryScreen, TwelveLinesThenEnterGiveTwelveTracks) {
  std::string keys;
  // Each line differs from the others, so a time stored under the wrong track number shows up:
  // track 3 is "3:03", track 10 is "10:00" and track 12 is "12:02".
  for (int i = 1; i <= 12; ++i) keys += std::to_string(i) + ":0" + std::to_string(i % 10) + "\r";
  EntryRun entry(keys + "\r");
  ASSERT_EQ(entry.Enter(), -1);
  const ProgramState& s = entry.run.state();
  ASSERT_EQ(s.TrackCount, 12);
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.TrackMinutes[i], i);
    EXPECT_EQ(s.TrackSeconds[i], i % 10);
    EXPECT_EQ(s.TrackHundredths[i], 50);
  }
  // Track times are indexed from 1, so slot 13 is the first one past the twelve tracks and must
  // still be zero.
  EXPECT_EQ(s.TrackMinutes[13], 0);
}

TEST(ManualEntryScreen, Track99EndsTheEntryWithoutAnotherPrompt) {
  std::string keys;
  for (int i = 1; i <= 99; ++i) keys += "1:" + std::to_string(i % 60) + "\r";
  // The surplus is six keys, four for "5:00" and two ENTERs, and all of them must still be waiting
  // afterwards.
  EntryRun entry(keys + "5:00\r\r");
  ASSERT_EQ(entry.Enter(), -1);
  const ProgramState& s = entry.run.state();
  EXPECT_EQ(s.TrackCount, 99);
  // The 99th line is stored too, so every counted track has its time.
  EXPECT_EQ(s.TrackMinutes[99], 1);
  EXPECT_EQ(s.TrackSeconds[99], 99 % 60);
  EXPECT_EQ(s.TrackHundredths[99], 50);
  // "5:00" and the empty line were never read.
  EXPECT_EQ(entry.run.front_end.keys_waiting(), 6u);
  // The last line scrolled the screen up by one row.
  EXPECT_EQ(RowText(entry.run.screen(), 23), "Track 99 : 1:39");
  EXPECT_EQ(RowText(entry.run.screen(), 24), "");
}

TEST(ManualEntryScreen, EveryCallStartsAgainAtTrackOneWithEmptyTexts) {
  EntryRun entry("3:15\r\r");
  ASSERT_EQ(entry.Enter(), -1);
  ASSERT_EQ(entry.run.state().TrackCount, 1);
  // A line without a colon repeats the time before it, so "642" exposes leftovers: if the texts of
  // the first call survived, track 1 would be 3:15 again instead of 0:00.
  entry.run.front_end.Type("642\r\r");
  ASSERT_EQ(entry.Enter(), -1);
  const ProgramState& s = entry.run.state();
  EXPECT_EQ(s.TrackCount, 1);
  // The texts of "3:15" belonged to the first call.
  EXPECT_EQ(s.TrackMinutes[1], 0);
  EXPECT_EQ(s.TrackSeconds[1], 0);
  EXPECT_EQ(RowText(entry.run.screen(), 5), "Track  1 : 642");
}

TEST(ManualEntryScreen, InputEndingDuringTheEntryEndsTheProgramWithStatus1) {
  // The keys run out at the prompt for track 2 in row 6, so the message lands in row 7.
  EntryRun entry("4:00\r");
  EXPECT_EQ(entry.Enter(), 1);
  EXPECT_EQ(RowText(entry.run.screen(), 7), "Input past end of file");
}

// ---- The lines typed ----

struct EntryCase {
  // Becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> lines;                 // typed before the final empty line
  std::vector<std::pair<int, int>> tracks;        // stored minutes and seconds, from track 1
  std::vector<std::string> refusals;              // the refusal lines, in order
};

// The test below also uses these two texts to pick the refusals out of the screen, so they must
// match a whole row exactly.
const char* const kFunny = "Very funny.";
const char* const kInvalid = "Invalid, please re-enter...";

// The limits are tested on the typed value, before rounding: 58.6 seconds pass and are stored as
// 59, while 59.4 is refused although it would round to 59. Halves round to even, so 2.5 minutes
// give 2 and 3.5 give 4. For the same reason 32767.4 minutes pass as 32767, but 32767.5 would
// become 32768 and is refused. A negative part is looked at before the upper limits, which is why
// -1:75 is "Very funny." and not invalid.
const EntryCase kEntryCases[] = {
    {"MinutesAndSeconds", {"6:42"}, {{6, 42}}, {}},
    {"TheLastColonDecides", {"6:42:10"}, {{6, 10}}, {}},
    {"NoMinutes", {":30"}, {{0, 30}}, {}},
    {"NoSeconds", {"5:"}, {{5, 0}}, {}},
    {"FirstLineWithoutColonIsZero", {"642"}, {{0, 0}}, {}},
    {"LineWithoutColonRepeatsTheLastTime", {"3:15", "642"}, {{3, 15}, {3, 15}}, {}},
    {"LineWithoutColonRepeatsARefusal", {"3:75", "642", "3:15"}, {{3, 15}}, {kInvalid, kInvalid}},
    {"NegativeMinutes", {"-1:30"}, {}, {kFunny}},
    {"NegativeSeconds", {"1:-5"}, {}, {kFunny}},
    {"SixtySeconds", {"3:60"}, {}, {kInvalid}},
    {"NegativeIsTestedFirst", {"-1:75"}, {}, {kFunny}},
    {"HalfMinuteRoundsDownToEven", {"2.5:30"}, {{2, 30}}, {}},
    {"HalfMinuteRoundsUpToEven", {"3.5:30"}, {{4, 30}}, {}},
    {"BlanksBetweenDigitsAreSkipped", {"1 2:3 0"}, {{12, 30}}, {}},
    {"FractionalSecondsBelow59Pass", {":58.6"}, {{0, 59}}, {}},
    {"FractionalSecondsAbove59AreRefused", {":59.4"}, {}, {kInvalid}},
    {"NonNumericPartsCountAsZero", {"abc:xyz"}, {{0, 0}}, {}},
    {"HexadecimalAndOctalParts", {"&H10:&O7"}, {{16, 7}}, {}},
    {"RefusedTrackIsAskedAgain", {"-1:00", "2:00", "3:99", "4:00"}, {{2, 0}, {4, 0}}, {kFunny, kInvalid}},
    // Minutes beyond what TrackMinutes holds are refused rather than wrapped.
    {"LargestMinutesPass", {"32767:59"}, {{32767, 59}}, {}},
    {"MinutesRoundingToTheLargestPass", {"32767.4:00"}, {{32767, 0}}, {}},
    {"MinutesRoundingAboveTheLargestAreRefused", {"32767.5:00"}, {}, {kInvalid}},
    {"MinutesAboveTheLargestAreRefused", {"32768:00", "1:00"}, {{1, 0}}, {kInvalid}},
    {"MinutesTooLargeForASingleAreRefused", {"1E39:00"}, {}, {kInvalid}},
    {"MinutesBeyondEveryRangeAreRefused", {"1E999:00"}, {}, {kInvalid}},
    {"SecondsTooLargeForASingleAreRefused", {"1:1D40"}, {}, {kInvalid}},
    {"HugeNegativeMinutesAreFunny", {"-1E39:00"}, {}, {kFunny}},
    {"RefusedHugeMinutesAreRepeatedByALineWithoutColon", {"40000:00", "7"}, {}, {kInvalid, kInvalid}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages;
// without it a failing case would show as a dump of bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

// The leading :: is needed, because inside dubsort::testing a plain `testing` would name this
// namespace and not GoogleTest's.
class ManualEntryLines : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ManualEntryLines, StoreOrRefuse) {
  const EntryCase& c = GetParam();
  std::string keys;
  for (const std::string& line : c.lines) keys += line + "\r";
  // The extra ENTER is the empty line that ends the entry, so the cases list just the lines before
  // it.
  EntryRun entry(keys + "\r");
  ASSERT_EQ(entry.Enter(), -1);
  const ProgramState& s = entry.run.state();
  // A wrong count stops the test here, before the loop compares slots that were not filled.
  ASSERT_EQ(s.TrackCount, static_cast<int>(c.tracks.size()));
  for (std::size_t i = 0; i < c.tracks.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(s.TrackMinutes[i + 1], c.tracks[i].first);
    EXPECT_EQ(s.TrackSeconds[i + 1], c.tracks[i].second);
    EXPECT_EQ(s.TrackHundredths[i + 1], 50);
  }
  // The slot after the last stored track must be untouched. For the case "3:60" that is slot 1,
  // which would hold 3 if a refused line were stored.
  EXPECT_EQ(s.TrackMinutes[c.tracks.size() + 1], 0);
  std::vector<std::string> refusals;
  // The prompts begin in row 5. Each refusal has a row to itself, so comparing whole rows collects
  // them in the order they were shown.
  for (int row = 5; row <= Screen::kTextRows; ++row) {
    const std::string text = RowText(entry.run.screen(), row);
    if (text == kFunny || text == kInvalid) refusals.push_back(text);
  }
  EXPECT_EQ(refusals, c.refusals);
}

// The last argument names each test after its case instead of its index, giving
// Table/ManualEntryLines.StoreOrRefuse/SixtySeconds, for example.
INSTANTIATE_TEST_SUITE_P(Table, ManualEntryLines, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The read-failure report and its question ----

TEST(ReadFailureReport, DriveNotReady) {
  EntryRun entry("n", "d", 71);
  // Stands for output already on the screen: the report must go below it, after a blank row,
  // rather than clear it.
  entry.run.console.PrintText("Accessing CD-ROM...");
  EXPECT_EQ(entry.Enter(), 0);
  const Screen& screen = entry.run.screen();
  EXPECT_EQ(ScreenText(screen),
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 71 - Drive not ready.\n"
            "\n"
            "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?");
  EXPECT_EQ(Foregrounds(screen, 3), Runs({{'7', 80}}));
  // The question alone is bright white.
  EXPECT_EQ(Foregrounds(screen, 5), Runs({{'F', 62}, {'7', 18}}));
  EXPECT_EQ(Backgrounds(screen, 5), Runs({{'0', 80}}));
  // The question is in row 5 and the cursor has moved on to row 6; the answering "n" is not
  // echoed.
  EXPECT_EQ(screen.cursor_row(), 6);
}

TEST(ReadFailureReport, InvalidDriveNamesTheDriveInUpperCase) {
  EntryRun entry("n", "q", 76);
  EXPECT_EQ(entry.Enter(), 0);
  EXPECT_EQ(ScreenText(entry.run.screen()),
            "\n"
            "System responded 76 - Invalid drive specification. Drive Q not found.\n"
            "\n"
            "CD-ROM drive Q could not be read. Enter tracks manually (Y/N)?");
}

// Only a to z are raised: the characters either side of them stay as typed.
TEST(ReadFailureReport, OnlyTheLettersAToZOfTheDriveAreRaised) {
  // The backquote comes just before "a" and the brace just after "z". A range one too wide would
  // turn them into "@" and "[", since raising a letter subtracts 32.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "A"}, {"z", "Z"}, {"`", "`"}, {"{", "{"}, {"M", "M"}};
  for (const auto& [typed, shown] : cases) {
    EntryRun entry("n", typed, 76);
    EXPECT_EQ(entry.Enter(), 0) << typed;
    EXPECT_EQ(ScreenText(entry.run.screen()),
              "\n"
              "System responded 76 - Invalid drive specification. Drive " + shown + " not found.\n"
              "\n"
              "CD-ROM drive " + shown + " could not be read. Enter tracks manually (Y/N)?")
        << typed;
  }
}

TEST(ReadFailureReport, ACodeWithoutExplanationLeavesNoBlankLine) {
  // Code 70 has no explanation, so the question follows directly in row 3; with 71 or 76 a blank
  // row comes between.
  EntryRun entry("n", "d", 70);
  EXPECT_EQ(entry.Enter(), 0);
  EXPECT_EQ(ScreenText(entry.run.screen()),
            "\n"
            "System responded 70\n"
            "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?");
  // The number item keeps its trailing blank.
  EXPECT_EQ(RowBytes(entry.run.screen(), 2).substr(0, 20), "System responded 70 ");
}

TEST(ReadFailureReport, LongExplanationsRunOnIntoTheNextRow) {
  {
    // The first row shows 79 characters, which leaves its last cell for the blank before "in".
    EntryRun entry("n", "e", 57);
    EXPECT_EQ(entry.Enter(), 0);
    EXPECT_EQ(ScreenText(entry.run.screen()),
              "\n"
              "System responded 57 - Device I/O error (this program cannot read CDA track info\n"
              "in MS-DOS mode)\n"
              "\n"
              "CD-ROM drive E could not be read. Enter tracks manually (Y/N)?");
  }
  {
    // Here the 80th character falls inside a word, so "data" is split into "dat" and "a": the text
    // breaks at the screen's edge, not between words.
    EntryRun entry("n", "e", 75);
    EXPECT_EQ(entry.Enter(), 0);
    EXPECT_EQ(ScreenText(entry.run.screen()),
              "\n"
              "System responded 75 - Cannot read from this device. It may contain an ECD or dat\n"
              "a CD\n"
              "\n"
              "CD-ROM drive E could not be read. Enter tracks manually (Y/N)?");
  }
}

TEST(ReadFailureReport, AnEmptyDriveLetterLeavesTwoBlanks) {
  // An empty letter is not "0", so the report still appears. The explanation of code 75 fills rows
  // 2 and 3, which puts the question in row 5 instead of row 4.
  EntryRun entry("n", "", 75);
  EXPECT_EQ(entry.Enter(), 0);
  EXPECT_EQ(RowText(entry.run.screen(), 5), "CD-ROM drive  could not be read. Enter tracks manually (Y/N)?");
}

// The key string is written in two pieces because a hex escape takes in every hex digit after it:
// "\x1b5" in one piece would not be ESC followed by 5.
TEST(ReadFailureReport, OtherKeysAreIgnoredUnechoedAndUpperCaseYCounts) {
  // a, ENTER, ESC, the up arrow and a digit are all ignored.
  EntryRun entry("a\r\x1b" "5\x1b[AY7:30\r\r", "d", 71);
  std::vector<std::string> questions;
  // The hook must be set before Enter, as it records the screen each time the program waits for a
  // key.
  entry.run.front_end.on_wait = [&](const Screen& screen) { questions.push_back(ScreenText(screen)); };
  ASSERT_EQ(entry.Enter(), -1);
  // The question screen did not change while the ignored keys were taken.
  ASSERT_GE(questions.size(), 6u);
  // Five ignored keys and the Y make six waits at the question, numbers 0 to 5; later snapshots
  // may show the entry screen.
  for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(questions[i], questions[0]);
  EXPECT_EQ(RowText(entry.run.screen(), 1), kEntryHeading);
  EXPECT_EQ(RowText(entry.run.screen(), 5), "Track  1 : 7:30");
  EXPECT_EQ(entry.run.state().TrackCount, 1);
}

TEST(ReadFailureReport, UpperCaseNEndsTheProgramAndLeavesTheScreen) {
  // The x is ignored and N ends the step, so the six keys of "7:30" and its two ENTERs stay
  // unread.
  EntryRun entry("xN7:30\r\r", "d", 71);
  EXPECT_EQ(entry.Enter(), 0);
  EXPECT_EQ(RowText(entry.run.screen(), 4), "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?");
  EXPECT_EQ(RowText(entry.run.screen(), 5), "");
  EXPECT_EQ(entry.run.state().TrackCount, 0);
  EXPECT_EQ(entry.run.front_end.keys_waiting(), 6u);
}

TEST(ReadFailureReport, DriveZeroGoesStraightToTheEntryScreen) {
  EntryRun entry("\r", "0", 71);
  // This text must be gone afterwards, since the entry screen replaces what was there, whereas the
  // report is added below it.
  entry.run.console.PrintText("left from before");
  ASSERT_EQ(entry.Enter(), -1);
  EXPECT_EQ(ScreenText(entry.run.screen()),
            kEntryScreen +
            "Track  1 :");
}

TEST(ReadFailureReport, InputEndingAtTheQuestionEndsWithStatus1) {
  // Both keys are ignored, so the input ends while the question in row 4 is still open and the
  // message appears in row 5.
  EntryRun entry("zz", "d", 71);
  EXPECT_EQ(entry.Enter(), 1);
  EXPECT_EQ(RowText(entry.run.screen(), 5), "Input past end of file");
}

}  // namespace
}  // namespace dubsort::testing
