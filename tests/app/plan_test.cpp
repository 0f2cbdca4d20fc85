// The titles a source knows, from the reading to the selection screen, and
// the plan a run leaves: which ends give one, its plain text and its JSON,
// and the --plan option.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/plan_file.h"
#include "report/plan.h"
#include "support/expected_screens.h"
#include "support/run_program.h"

#ifdef DUBSORT_TEST_JSON
#include <nlohmann/json.hpp>
#endif

namespace dubsort::testing {
namespace {

const std::string kDown = "\x1b[B";

#ifdef DUBSORT_TEST_JSON
std::string PlanJson(const TapePlan& plan) { return PlanFormatFor("plan.json").write(plan); }
#endif

// A disc of four track files on drive D, read with /D:D and the tape length
// given; `details` as a source that knows titles gives them.
struct DiscRun {
  DiscRun(const std::string& keys, const std::string& tape, bool titled) : run(keys, "/D:D /T:" + tape) {
    run.files.AddTrack("d:\\TRACK01.CDA", 4, 5, 0);
    run.files.AddTrack("d:\\TRACK02.CDA", 3, 59, 60);  // 60 frames: 80 hundredths
    run.files.AddTrack("d:\\TRACK03.CDA", 10, 0, 0);
    run.files.AddTrack("d:\\TRACK04.CDA", 2, 30, 0);
    if (titled) {
      run.files.details[1] = {"Opening Night", "The Examples", "/music/01 Opening Night.flac"};
      run.files.details[2] = {"Tab\there", "Bad \xFF", "/music/02.flac"};
      run.files.details[4] = {"Hidden Track", "", "/music/04.flac"};
    }
    run.front_end.on_wait = [this](const Screen& screen) {
      if (selection.empty()) selection = ScreenText(screen);
    };
  }
  std::optional<TapePlan> Plan() const { return BuildTapePlan(run.program); }

  TestProgram run;
  std::string selection;  // the selection screen as first drawn
};

// Down to track 4, unmark it, ENTER.
const std::string kLeaveOutTrack4 = kDown + kDown + kDown + " \r";

const std::string kSelectionRows =
    "      Please select the tracks you wish to include on your recording...\n"
    "\n"
    "        ╔═Track #════Time══Play═╗\n"
    "        ║                       ║\n"
    "        ║Track  1    4:05   Y   ║\n"
    "        ║Track  2    3:59   Y   ║\n"
    "        ║Track  3   10:00   Y   ║\n"
    "        ║Track  4    2:30   Y   ║\n"
    "        ║                       ║\n"
    "        ║                       ║       SPACE: Toggle track\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ║                       ║    Press ENTER when finished.\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ║                       ║\n"
    "        ╚═══════════════════════╝";

TEST(Titles, ATrackFileDiscShowsTheSelectionScreenAsAlways) {
  DiscRun disc("\x1b", "10", false);
  EXPECT_EQ(RunAsMain(disc.run), 0);
  EXPECT_EQ(disc.selection, kSelectionRows);
}

TEST(Titles, ASourceWithTitlesNamesTheHighlightedTrackBelowTheBox) {
  DiscRun disc("\x1b", "10", true);
  EXPECT_EQ(RunAsMain(disc.run), 0);
  EXPECT_EQ(disc.selection, kSelectionRows + "\n\nTrack  1: The Examples - Opening Night");
  EXPECT_EQ(disc.run.program.track_details[2].path, "/music/02.flac");
}

// ---- Which ends leave a plan ----

TEST(PlanEnds, OnlyTheReportAndTheAllFitEndLeaveAPlan) {
  struct EndCase {
    const char* what;
    std::string keys;
    std::string tape;
    int status;
    bool plan;
  };
  const EndCase cases[] = {
      {"the report", kLeaveOutTrack4, "10", 0, true},
      {"all tracks fit", "\r", "30", 0, true},
      {"ESC on the selection screen", "\x1b", "10", 0, false},
      {"ESC during the search", "\r\x1b", "10", 0, false},
      {"input that runs out on the selection screen", " ", "10", 1, false},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    DiscRun disc(c.keys, c.tape, true);
    EXPECT_EQ(RunAsMain(disc.run), c.status);
    EXPECT_EQ(disc.Plan().has_value(), c.plan);
  }
}

TEST(PlanEnds, TheAnswerNoToTheManualEntryLeavesNoPlan) {
  TestProgram run("n", "/D:D /T:10");  // drive D has no track files
  EXPECT_EQ(RunAsMain(run), 0);
  EXPECT_EQ(BuildTapePlan(run.program), std::nullopt);
}

// ---- The plan's texts ----

TEST(PlanText, TheReportsSidesWithTitlesAndTheTrackLeftOut) {
  DiscRun disc(kLeaveOutTrack4, "10", true);
  EXPECT_EQ(RunAsMain(disc.run), 0);
  EXPECT_EQ(ScreenText(disc.run.screen()), kReportOfThreeTracks);
  const std::optional<TapePlan> plan = disc.Plan();
  ASSERT_TRUE(plan);
  // The tab and the malformed byte are never written as they are.
  EXPECT_EQ(PlanText(*plan),
            "Tape plan, 10:00 per side\n"
            "\n"
            "SIDE ONE\n"
            " 1   4:05  The Examples - Opening Night\n"
            " 2   3:59  Bad ? - Tab?here\n"
            "Total running time 8:04, 1:55 left\n"
            "\n"
            "SIDE TWO\n"
            " 3  10:00\n"
            "Total running time 10:00, 0:00 left\n"
            "\n"
            "Left out\n"
            " 4   2:30  Hidden Track\n");
}

// The tape question takes any number; the plan still holds numbers a
// script can read.
TEST(PlanText, AbsurdTapeLengthsStayNumbers) {
  TestProgram huge("0\r1e30\r4:05\r\r\r");
  EXPECT_EQ(RunAsMain(huge), 0);
  const std::optional<TapePlan> fits = BuildTapePlan(huge.program);
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->tape_side, 1'000'000'000'000'000'000);
  EXPECT_TRUE(PlanText(*fits).starts_with("Tape plan, 166666666666666:40 per side\n")) << PlanText(*fits);

  TestProgram negative("0\r-1e30\r4:05\r\r\r");
  EXPECT_EQ(RunAsMain(negative), 0);
  const std::optional<TapePlan> over = BuildTapePlan(negative.program);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->tape_side, -1'000'000'000'000'000'000);
  EXPECT_TRUE(over->sides[0].tracks.empty());
  EXPECT_TRUE(over->sides[1].runs_over);
}

TEST(PlanText, MinutesAndSeconds) {
  EXPECT_EQ(MinutesSeconds(0), "0:00");
  EXPECT_EQ(MinutesSeconds(99), "0:00");
  EXPECT_EQ(MinutesSeconds(24550), "4:05");
  EXPECT_EQ(MinutesSeconds(60000), "10:00");
  EXPECT_EQ(MinutesSeconds(600100), "100:01");
  EXPECT_EQ(MinutesSeconds(-30000), "-5:00");
  EXPECT_EQ(MinutesSeconds(std::numeric_limits<std::int64_t>::min()), "-1537228672809129:18");
}

// A negative side (the tape question and /T: take -5) keeps its screen,
// the report with side one empty and the shortage warning; its plan says
// the side's length is negative. Regression: "runs over by 5:00" for an
// empty side.
TEST(PlanText, ANegativeTapeLengthSaysSo) {
  const std::string screen = ReportWithSideOneEmpty(" 1", "    4:05");
  const std::string plan =
      "Tape plan, -5:00 per side\n"
      "\n"
      "SIDE ONE\n"
      "(no tracks)\n"
      "Total running time 0:00, the side's length is negative\n"
      "\n"
      "SIDE TWO\n"
      " 1   4:05\n"
      "Total running time 4:05, the side's length is negative\n";
  const std::pair<const char*, const char*> runs[] = {{"0\r-5\r4:05\r\r\r", ""}, {"0\r4:05\r\r\r", "/T:-5"}};
  for (const auto& [keys, command_line] : runs) {
    SCOPED_TRACE(command_line);
    TestProgram run(keys, command_line);
    EXPECT_EQ(RunAsMain(run), 0);
    EXPECT_EQ(ScreenText(run.screen()), screen);
    const std::optional<TapePlan> written = BuildTapePlan(run.program);
    ASSERT_TRUE(written);
    EXPECT_EQ(PlanText(*written), plan);
  }
}

// A track file's bytes may say 255 minutes and 255 seconds: the selection
// screen shows 255:255, and so does the plan. Regression: 259:15.
TEST(PlanText, ALengthIsShownAsTheSelectionScreenShowsIt) {
  TestProgram run("\r", "/D:D /T:10");
  run.files.AddTrack("d:\\TRACK01.CDA", 255, 255, 0);
  std::string selection;
  run.front_end.on_wait = [&](const Screen& screen) {
    if (selection.empty()) selection = ScreenText(screen);
  };
  EXPECT_EQ(RunAsMain(run), 0);
  EXPECT_NE(selection.find("Track  1   255:255"), std::string::npos) << selection;
  const std::optional<TapePlan> plan = BuildTapePlan(run.program);
  ASSERT_TRUE(plan);
  EXPECT_EQ(PlanText(*plan),
            "Tape plan, 10:00 per side\n"
            "\n"
            "SIDE ONE\n"
            "(no tracks)\n"
            "Total running time 0:00, 10:00 left\n"
            "\n"
            "SIDE TWO\n"
            " 1  255:255\n"
            "Total running time 259:15, runs over by 249:15: not enough tape for all its tracks\n");
}

// Text from a source that would act rather than show, in a title, an
// artist and a file's path: "?" in the text plan, as every message writes
// it; in the JSON, "?" for the layout controls and escapes for the control
// characters, DEL and C1 included. Regression: the text plan kept the
// bidirectional controls and the separators, the JSON those and DEL and C1.
TEST(PlanText, WhatWouldActRatherThanShowNeverReachesAPlanAsItIs) {
  struct Payload {
    const char* what;
    std::string bytes;
    std::string text;  // as the text plan writes it
    std::string json;  // as the JSON writes it
  };
  const Payload payloads[] = {
      {"right-to-left override", "\xE2\x80\xAE", "?", "?"},
      {"embeddings and their end", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD", "????", "????"},
      {"isolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "????", "????"},
      {"marks", "\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "???", "???"},
      {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9", "??", "??"},
      {"DEL", "\x7F", "?", "\\u007f"},
      {"C1 controls", "\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F", "????", "\\u0080\\u0085\\u009b\\u009f"},
      {"ESC", "\x1B[2J", "?[2J", "\\u001b[2J"},
  };
  for (const Payload& p : payloads) {
    SCOPED_TRACE(p.what);
    TestProgram run("\r", "/D:D /T:10");
    run.files.AddTrack("d:\\TRACK01.CDA", 4, 5, 0);
    run.files.details[1] = {"Ti" + p.bytes + "tle", "Art" + p.bytes + "ist", "/music/fi" + p.bytes + "le.flac"};
    EXPECT_EQ(RunAsMain(run), 0);
    const std::optional<TapePlan> plan = BuildTapePlan(run.program);
    ASSERT_TRUE(plan);
    const std::string text = PlanText(*plan);
    EXPECT_NE(text.find(" 1   4:05  Art" + p.text + "ist - Ti" + p.text + "tle\n"), std::string::npos) << text;
#ifdef DUBSORT_TEST_JSON
    const std::string json = PlanJson(*plan);
    for (const std::string& field : {"\"title\": \"Ti" + p.json + "tle\"", "\"artist\": \"Art" + p.json + "ist\"",
                                     "\"path\": \"/music/fi" + p.json + "le.flac\""}) {
      EXPECT_NE(json.find(field), std::string::npos) << field << "\n" << json;
    }
#endif
  }
}

#ifdef DUBSORT_TEST_JSON
TEST(PlanJson, TheReportsSidesWithTitlesArtistsAndPaths) {
  DiscRun disc(kLeaveOutTrack4, "10", true);
  EXPECT_EQ(RunAsMain(disc.run), 0);
  const std::optional<TapePlan> plan = disc.Plan();
  ASSERT_TRUE(plan);
  // The malformed byte becomes U+FFFD: JSON text is UTF-8.
  EXPECT_EQ(PlanJson(*plan), R"({
  "tape_side": 60000,
  "sides": [
    {
      "name": "SIDE ONE",
      "tracks": [
        {
          "number": 1,
          "title": "Opening Night",
          "artist": "The Examples",
          "path": "/music/01 Opening Night.flac",
          "length": 24500
        },
        {
          "number": 2,
          "title": "Tab\there",
          "artist": "Bad )" "\xEF\xBF\xBD" R"(",
          "path": "/music/02.flac",
          "length": 23980
        }
      ],
      "total": 48480,
      "left": 11520
    },
    {
      "name": "SIDE TWO",
      "tracks": [
        {
          "number": 3,
          "title": null,
          "artist": null,
          "path": null,
          "length": 60000
        }
      ],
      "total": 60000,
      "left": 0
    }
  ],
  "left_out": [
    {
      "number": 4,
      "title": "Hidden Track",
      "artist": null,
      "path": "/music/04.flac",
      "length": 15000
    }
  ]
}
)");
  const nlohmann::json parsed = nlohmann::json::parse(PlanJson(*plan));
  EXPECT_EQ(parsed["sides"][0]["tracks"][1]["title"], "Tab\there");
}
#endif

// ---- The option ----

TEST(PlanFile, AJsonFileIsKnownByItsEnding) {
  for (const char* json : {"side.json", "/tmp/SIDE.JSON"}) EXPECT_EQ(PlanFormatFor(json).name, "JSON") << json;
  for (const char* text : {"side.json.txt", "-", "json"}) EXPECT_EQ(PlanFormatFor(text).write, PlanText) << text;
#ifdef DUBSORT_TEST_JSON
  EXPECT_EQ(PlanFileError("side.json"), "");
#else
  EXPECT_NE(PlanFileError("side.json").find("without nlohmann/json"), std::string::npos);
#endif
}

}  // namespace
}  // namespace dubsort::testing
