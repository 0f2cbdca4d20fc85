// The plans of both sides, from sources on the command line: the fill modes,
// the list's order, pins, the leader and gaps, the shortest tape. Six tracks
// of a tracklist, 45 minutes in all, on 20-minute sides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"
#include "support/temp_folder.h"

#ifdef DUBSORT_TEST_JSON
#include <nlohmann/json.hpp>
#endif

namespace dubsort::e2e {
namespace {

using testing::TempFolder;
using testing::WriteFile;

const std::string kShortage =
    "\n"
    "There is not enough tape to record all SIDE TWO tracks.\n"
    "If you want, you can optimise these tracks by re-running Dubsort with\n"
    "only these tracks selected.\n";

const std::string kShortest = "\nShortest tape for all 6 marked tracks: C60\n";

std::string Side(const std::string& name, const std::string& tracks, const std::string& time) {
  return "      TRACKS: " + name + "\n" + tracks + "\nTotal running time   " + time + "\n";
}

class PlanModesBatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    WriteFile(folder / "six.txt",
              "A - Alpha 10:00\nB - Beta 9:00\nC - Gamma 8:00\nD - Delta 7:00\nE - Eps 6:00\nF - Phi 5:00\n");
  }

  RunResult Run(std::vector<std::string> options, const std::string& keys = "\r") {
    options.insert(options.begin(), {"--tape", "20"});
    options.push_back(folder / "six.txt");
    return RunBatch(keys, {.arguments = options});
  }

  TempFolder folder;
};

TEST_F(PlanModesBatchRun, EachFillAndOrderGivesItsPlan) {
  struct Case {
    std::vector<std::string> options;
    std::string report;
  };
  const std::string side_one_of_two = Side("SIDE ONE", " 1  2", "19:00");
  const Case cases[] = {
      // Side one as full as it goes; the rest runs over side two.
      {{}, side_one_of_two + "\n" + Side("SIDE TWO", " 3  4  5  6", "26:00") + kShortage + kShortest},
      // The most music on both sides: 7:00 is left out.
      {{"--fill", "both"},
       side_one_of_two + "\n" + Side("SIDE TWO", " 3  5  6", "19:00") + "\n" + Side("LEFT OUT", " 4", " 7:00") +
           kShortest},
      {{"--fill", "balance"},
       side_one_of_two + "\n" + Side("SIDE TWO", " 3  5  6", "19:00") + "\n" + Side("LEFT OUT", " 4", " 7:00") +
           kShortest},
      // In the list's order: side one the longest run from the first that fits.
      {{"--order", "keep"}, side_one_of_two + "\n" + Side("SIDE TWO", " 3  4  5  6", "26:00") + kShortage + kShortest},
      // A pin holds its track on its side in every mode.
      {{"--fill", "both", "--pin", "2:1"},
       Side("SIDE ONE", " 3  5  6", "19:00") + "\n" + Side("SIDE TWO", " 1  2", "19:00") + "\n" +
           Side("LEFT OUT", " 4", " 7:00") + kShortest},
      // A leader of 30 s and gaps of 10 s: 19:00 of music in three tracks
      // fills side one better than in two.
      {{"--leader", "30", "--gap", "10"},
       Side("SIDE ONE", " 3  5  6", "19:50") + "\n" + Side("SIDE TWO", " 1  2  4", "26:50") + kShortage + kShortest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    const RunResult run = Run(c.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\n" + c.report);
    EXPECT_EQ(run.err, "");
  }
}

// The total is that of one side of them all: 45:00 of music, a leader of
// 30 s and five gaps of 10 s.
TEST_F(PlanModesBatchRun, TheTotalTimeCountsTheLeaderAndTheGaps) {
  const RunResult run = RunBatch("\r", {.arguments = {"--tape", "C100", "--leader", "30", "--gap", "10", folder / "six.txt"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Total time 46 : 20 : 0\n\nAll tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST_F(PlanModesBatchRun, PinsThatCannotHoldEndTheRunAfterTheSelection) {
  RunResult run = Run({"--pin", "1:1,2,3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("\nThe tracks pinned to SIDE ONE run over it by 7:01.\n")) << run.out;
  run = Run({"--order", "keep", "--pin", "2:2", "--pin", "1:4"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("\nPinned out of the list's order: track 2 on SIDE TWO comes before 4 on SIDE ONE.\n"))
      << run.out;
}

// The keys 1 and 2 pin the highlighted track on the selection screen of a
// run with sources.
TEST_F(PlanModesBatchRun, TheKeysOneAndTwoPinOnTheSelectionScreen) {
  const RunResult run = Run({"--fill", "both"}, "2\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "\n" + Side("SIDE ONE", " 3  5  6", "19:00") + "\n" + Side("SIDE TWO", " 1  2", "19:00") + "\n" +
                         Side("LEFT OUT", " 4", " 7:00") + kShortest);
}

// The plan of such a run tells what the report tells, and where each track
// starts on its side: after the leader, each gap after a track.
TEST_F(PlanModesBatchRun, ThePlanGivesTheStartsTheFillThePinsAndTheShortestTape) {
  const std::vector<std::string> options = {"--fill", "both", "--leader", "5", "--gap", "2.5", "--pin", "2:1"};
  std::vector<std::string> text_run = options, json_run = options;
  text_run.insert(text_run.end(), {"--plan", folder / "side.txt"});
  json_run.insert(json_run.end(), {"--plan", folder / "side.json"});
  ASSERT_EQ(Run(text_run).status, 0);
  EXPECT_EQ(testing::ReadWholeFile(folder / "side.txt"),
            "Tape plan, 20:00 per side, leader 5 s, gap 2.5 s\n"
            "Fill both\n"
            "\n"
            "SIDE ONE\n"
            " 3   8:00   at  0:05  C - Gamma\n"
            " 5   6:00   at  8:07  E - Eps\n"
            " 6   5:00   at 14:10  F - Phi\n"
            "Total running time 19:10, 0:50 left\n"
            "\n"
            "SIDE TWO\n"
            " 1  10:00   at  0:05  pinned  A - Alpha\n"
            " 2   9:00   at 10:07  B - Beta\n"
            "Total running time 19:07, 0:52 left\n"
            "\n"
            "Left out\n"
            " 4   7:00  D - Delta\n"
            "\n"
            "Shortest tape for all 6 marked tracks: C60\n");
#ifdef DUBSORT_TEST_JSON
  ASSERT_EQ(Run(json_run).status, 0);
  const nlohmann::json plan = nlohmann::json::parse(testing::ReadWholeFile(folder / "side.json"));
  EXPECT_EQ(plan["leader"], 500);
  EXPECT_EQ(plan["gap"], 250);
  EXPECT_EQ(plan["fill"], "both");
  EXPECT_EQ(plan["order"], "any");
  EXPECT_EQ(plan["exact"], true);
  EXPECT_EQ(plan["shortest_tape"], "C60");
  std::vector<int> starts, pins;
  for (const auto& track : plan["sides"][1]["tracks"]) {
    starts.push_back(track["start"]);
    pins.push_back(track["pinned"].is_null() ? 0 : track["pinned"].get<int>());
    EXPECT_EQ(track["length_from"], "playlist");
  }
  EXPECT_EQ(starts, (std::vector<int>{500, 60750}));
  EXPECT_EQ(pins, (std::vector<int>{2, 0}));
  EXPECT_EQ(plan["sides"][1]["total"], 114750);
  EXPECT_EQ(plan["sides"][1]["left"], 5250);
  ASSERT_EQ(plan["left_out"].size(), 1u);
  EXPECT_EQ(plan["left_out"][0]["number"], 4);
  EXPECT_FALSE(plan["left_out"][0].contains("start"));
#endif
}

// The screen keeps the shortage warning's whole seconds, by which side two
// passes a 20-minute side unwarned at 20:00.30; the plan, which gives the
// leader to the hundredth, says that the side runs over.
TEST_F(PlanModesBatchRun, ThePlanSaysASideRunsOverByAPartOfASecond) {
  WriteFile(folder / "two.csv", "Title,Artist,Track Duration (ms)\nAlpha,A,1140000\nBeta,B,1199800\n");
  const RunResult run = RunBatch("\r", {.arguments = {"--tape", "20", "--leader", "0.5", "--plan", "-", folder / "two.csv"}});
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, ::testing::HasSubstr(Side("SIDE TWO", " 2", "20:00") + "\nShortest tape"));
  EXPECT_THAT(run.out, ::testing::EndsWith("SIDE TWO\n"
                                           " 2  19:59   at  0:00  B - Beta\n"
                                           "Total running time 20:00, runs over by 0:01: not enough tape for all its tracks\n"
                                           "\n"
                                           "Shortest tape for all 2 marked tracks: C46\n"));
}

TEST_F(PlanModesBatchRun, OptionsThatCannotBeTaken) {
  struct Case {
    std::vector<std::string> options;
    std::string error;
  };
  const Case cases[] = {
      {{"--fill", "most"}, "option '--fill' needs one, both or balance"},
      {{"--order", "random"}, "option '--order' needs keep"},
      {{"--pin", "3:1"}, "option '--pin' needs a side and track numbers, as 1:3,7 or 2:12"},
      {{"--pin", "1:2,"}, "option '--pin' needs a side and track numbers, as 1:3,7 or 2:12"},
      {{"--pin", "1:7"}, "--pin: there is no track 7 in the sources"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const RunResult run = Run(c.options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dubsort: " + c.error + "\nTry 'dubsort --help'.\n");
  }
  const RunResult dos = RunBatch("", {.arguments = {"/D:0", "--pin", "1:1"}});
  EXPECT_EQ(dos.status, 2);
  EXPECT_EQ(dos.err, "dubsort: --pin needs sources on the command line\nTry 'dubsort --help'.\n");
}

}  // namespace
}  // namespace dubsort::e2e
