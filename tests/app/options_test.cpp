/*
 * Checks how the program's arguments are sorted out before the DOS-style options are scanned.
 * ReadOptions splits them into DOS arguments, sources and double-dash options, and asks a callback
 * which paths exist. TapeSideMinutes and SecondsOption turn text into minutes per side and
 * hundredths of a second, or give nothing when it is unfit. IgnoredWordWarnings names the words
 * from which the scan takes nothing. The tests pass a fixed set of paths as the callback, so the
 * real file system plays no part.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace dubsort::testing {
namespace {

using Words = std::vector<std::string>;

// The paths that name something in these tests.
bool Exists(const std::string& path) {
  static const std::set<std::string> kPaths = {"/music/A", "B.cue", "mix.m3u", "/home/me/Music/D:x", "-"};
  return kPaths.count(path) > 0;
}

// When error is set, the other expectations are not compared: the loop moves on to the next case
// first.
struct OptionsCase {
  Words arguments;
  Words dos, sources;
  std::optional<std::string> plan;
  std::string error;  // the start of the refusal, or empty
};

TEST(ReadOptions, TakesOptionsAndSourcesOutBeforeTheDosScan) {
  const OptionsCase cases[] = {
      {{}, {}, {}, std::nullopt, ""},
      {{"/D:0", "/T:30"}, {"/D:0", "/T:30"}, {}, std::nullopt, ""},
      // A path is a source, whatever DOS option it seems to hold.
      {{"/T:45", "/music/A", "B.cue", "mix.m3u"}, {"/T:45"}, {"/music/A", "B.cue", "mix.m3u"}, std::nullopt, ""},
      {{"/home/me/Music/D:x"}, {}, {"/home/me/Music/D:x"}, std::nullopt, ""},
      // A word that names nothing is left to the scan, which ignores it.
      {{"Albm", "-help", ""}, {"Albm", "-help", ""}, {}, std::nullopt, ""},
      // After --, every argument is a source.
      {{"--", "Albm", "--plan"}, {}, {"Albm", "--plan"}, std::nullopt, ""},
      // --plan takes its FILE whatever it looks like; the last one wins.
      {{"--plan", "side.txt", "/T:30"}, {"/T:30"}, {}, "side.txt", ""},
      {{"/D:0", "--plan=side.plan"}, {"/D:0"}, {}, "side.plan", ""},
      {{"--plan", "/t:45", "/D:0"}, {"/D:0"}, {}, "/t:45", ""},
      {{"--plan", "--help"}, {}, {}, "--help", ""},
      {{"--plan", "a.txt", "--plan=b.txt"}, {}, {}, "b.txt", ""},
      {{"--plan", "-"}, {}, {}, "-", ""},
      // Refusals.
      {{"--plan"}, {}, {}, std::nullopt, "option '--plan' needs a file name"},
      {{"--plan="}, {}, {}, std::nullopt, "option '--plan' needs a file name"},
      {{"--plan", ""}, {}, {}, std::nullopt, "option '--plan' needs a file name"},
      {{"--planx"}, {}, {}, std::nullopt, "unknown option '--planx'"},
      {{"--helpme"}, {}, {}, std::nullopt, "unknown option '--helpme'"},
      {{"/T:30", "--tape"}, {}, {}, std::nullopt, "option '--tape' needs"},
      {{"--tape", "C95"}, {}, {}, std::nullopt, "option '--tape' needs"},
      {{"--leader", "61"}, {}, {}, std::nullopt, "option '--leader' needs"},
      {{"--gap", "-1"}, {}, {}, std::nullopt, "option '--gap' needs"},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const Options options = ReadOptions(c.arguments, Exists);
    // Only the start of the message is compared. With no refusal expected, this compares two empty
    // strings and passes, so the next check is the one that catches an unwanted error.
    EXPECT_EQ(options.error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(options.error.empty(), c.error.empty()) << options.error;
    if (!c.error.empty()) continue;
    EXPECT_EQ(options.dos_arguments, c.dos);
    EXPECT_EQ(options.sources, c.sources);
    EXPECT_EQ(options.plan, c.plan);
  }
}

TEST(ReadOptions, HelpAndVersionEndTheReadingWhereTheyStand) {
  // Reading stops at --help, so the unknown option after it brings no refusal. With the two
  // swapped, as below, the refusal comes first and help stays false.
  EXPECT_TRUE(ReadOptions({"/T:30", "--help", "--bogus"}, Exists).help);
  EXPECT_TRUE(ReadOptions({"-h"}, Exists).help);
  EXPECT_TRUE(ReadOptions({"--version"}, Exists).version);
  const Options first = ReadOptions({"--bogus", "--help"}, Exists);
  EXPECT_FALSE(first.help);
  EXPECT_EQ(first.error, "unknown option '--bogus'");
  EXPECT_FALSE(ReadOptions({"-H", "-"}, Exists).help);
}

TEST(ReadOptions, TheTapeLeaderAndGap) {
  const Options options = ReadOptions({"--tape", "C90", "--leader=5", "--gap", "2.5"}, Exists);
  EXPECT_EQ(options.error, "");
  // C90 counts both sides, so one side has 90 / 2 = 45 minutes. Leader and gap are kept in
  // hundredths: 2.5 seconds become 250.
  EXPECT_EQ(options.tape_minutes, 45.0f);
  EXPECT_EQ(options.leader, 500);
  EXPECT_EQ(options.gap, 250);
  EXPECT_EQ(ReadOptions({}, Exists).leader, 0);
}

TEST(TapeSideMinutes, NamesAndTimesOfOneSide) {
  EXPECT_EQ(TapeSideMinutes("C46"), 23.0f);
  EXPECT_EQ(TapeSideMinutes("c60"), 30.0f);
  EXPECT_EQ(TapeSideMinutes("C64"), 32.0f);
  EXPECT_EQ(TapeSideMinutes("C70"), 35.0f);
  EXPECT_EQ(TapeSideMinutes("C74"), 37.0f);
  EXPECT_EQ(TapeSideMinutes("C80"), 40.0f);
  EXPECT_EQ(TapeSideMinutes("C100"), 50.0f);
  EXPECT_EQ(TapeSideMinutes("C110"), 55.0f);
  EXPECT_EQ(TapeSideMinutes("C120"), 60.0f);
  // 15 seconds are 15 / 60 = 0.25 minutes. The expected values are exact in binary, so the floats
  // can be compared for equality.
  EXPECT_EQ(TapeSideMinutes("46:15"), 46.25f);
  EXPECT_EQ(TapeSideMinutes("0:30"), 0.5f);
  EXPECT_EQ(TapeSideMinutes("45"), 45.0f);
  EXPECT_EQ(TapeSideMinutes("22.5"), 22.5f);
  // A C with a number is not enough: C50 is refused. Seconds after a colon need two digits below
  // 60, and a length of zero is no length.
  for (const char* none : {"", "C", "C90x", "C50", "0", "0:00", "-5", "46:60", "46:5", "4e1", ":30", "1e9"}) {
    EXPECT_EQ(TapeSideMinutes(none), std::nullopt) << none;
  }
}

TEST(SecondsOption, HundredthsHalfToEvenWithinTheRange) {
  EXPECT_EQ(SecondsOption("0", 60), 0);
  // The second argument is the largest number of seconds allowed, itself included: 60 passes,
  // 60.01 does not.
  EXPECT_EQ(SecondsOption("60", 60), 6000);
  EXPECT_EQ(SecondsOption("2.345", 30), 234);  // 234.5 hundredths: the even neighbour
  // This is 235.5 hundredths, where the even neighbour lies above, so ties are covered in both
  // directions.
  EXPECT_EQ(SecondsOption("2.355", 30), 236);
  EXPECT_EQ(SecondsOption("60.01", 60), std::nullopt);
  EXPECT_EQ(SecondsOption("-1", 60), std::nullopt);
  EXPECT_EQ(SecondsOption("5s", 60), std::nullopt);
  EXPECT_EQ(SecondsOption("", 60), std::nullopt);
}

TEST(IgnoredWordWarnings, OnlyWordsTheScanTakesNothingFrom) {
  EXPECT_EQ(IgnoredWordWarnings({"/T:45", "Albm"}), Words{"ignoring 'Albm': no such file or folder"});
  // "/t:4 5": the 5 is the third character of the tape length.
  EXPECT_EQ(IgnoredWordWarnings({"/t:4", "5", "x"}), Words{"ignoring 'x': no such file or folder"});
  // The character after /d: is the drive, even the blank before a word.
  EXPECT_EQ(IgnoredWordWarnings({"/d:", "e"}), Words{"ignoring 'e': no such file or folder"});
  // The scan takes something from each of these words, even the /? inside one. Empty and blank
  // words bring no warning either.
  EXPECT_EQ(IgnoredWordWarnings({"x/?y", "/P:1", "/D:e"}), Words{});
  EXPECT_EQ(IgnoredWordWarnings({"", "  "}), Words{});
}

}  // namespace
}  // namespace dubsort::testing
