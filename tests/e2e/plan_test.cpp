// --plan in batch runs of the real binary: the files it writes at the
// report and the all-fit end, nothing written (and an existing FILE kept) at
// every other end, standard output, and a FILE that cannot be written. The
// sources here know no titles (typed tracks, a folder of track files), so
// the screens are the ones the program has always shown.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "acquire/host_fixtures.h"
#include "batch_run.h"

#ifdef DUBSORT_TEST_JSON
#include <nlohmann/json.hpp>
#endif
#ifdef DUBSORT_TEST_AUDIO
#include "acquire/audio_fixtures.h"
#endif

namespace dubsort::e2e {
namespace {

namespace fs = std::filesystem;
using testing::FileNames;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::TrackBytes;
using testing::WriteFile;

// No CD drive, the tape minutes, the typed tracks, the empty line that ends
// the entry, then the keys of the selection screen.
std::string TypedRun(const std::string& tape, const std::vector<std::string>& tracks, const std::string& keys) {
  std::string input = "0\r" + tape + "\r";
  for (const std::string& track : tracks) input += track + "\r";
  return input + "\r" + keys;
}

const std::string kDown = "\x1b[B";

// Four tracks on a 10-minute side, track 4 left out: the report.
const std::string kReportRun = TypedRun("10", {"4:05", "3:59", "10:00", "2:00"}, kDown + kDown + kDown + " \r");
const std::string kReportScreen = testing::kReportOfTenMinutes + "\n";
const std::string kReportPlan =
    "Tape plan, 10:00 per side\n"
    "\n"
    "SIDE ONE\n"
    " 1   4:05\n"
    " 2   3:59\n"
    "Total running time 8:05, 1:55 left\n"
    "\n"
    "SIDE TWO\n"
    " 3  10:00\n"
    "Total running time 10:00, 0:00 left\n"
    "\n"
    "Left out\n"
    " 4   2:00\n";

// Two tracks on a 30-minute side: "All tracks will fit on SIDE ONE".
const std::string kAllFitRun = TypedRun("30", {"4:05", "3:59"}, "\r");
const std::string kAllFitPlan =
    "Tape plan, 30:00 per side\n"
    "\n"
    "SIDE ONE\n"
    " 1   4:05\n"
    " 2   3:59\n"
    "Total running time 8:05, 21:55 left\n"
    "\n"
    "SIDE TWO\n"
    "(no tracks)\n"
    "Total running time 0:00, 30:00 left\n";

// Three 9-minute tracks on a 10-minute side: side two runs over.
const std::string kOverRun = TypedRun("10", {"9:00", "9:00", "9:00"}, "\r");
const std::string kOverScreen =
    "\n"
    "      TRACKS: SIDE ONE\n"
    " 1\n"
    "Total running time    9:00\n"
    "\n"
    "      TRACKS: SIDE TWO\n"
    " 2  3\n"
    "Total running time   18:01\n"
    "\n" +
    testing::kShortageWarning + "\n";
const std::string kOverPlan =
    "Tape plan, 10:00 per side\n"
    "\n"
    "SIDE ONE\n"
    " 1   9:00\n"
    "Total running time 9:00, 0:59 left\n"
    "\n"
    "SIDE TWO\n"
    " 2   9:00\n"
    " 3   9:00\n"
    "Total running time 18:01, runs over by 8:01: not enough tape for all its tracks\n";

TEST(PlanFile, TextPlansOfTheReportTheAllFitEndAndASideThatRunsOver) {
  struct PlanCase {
    const char* what;
    std::string input;
    std::string plan;
  };
  const PlanCase cases[] = {
      {"the report", kReportRun, kReportPlan},
      {"all tracks fit", kAllFitRun, kAllFitPlan},
      {"side two runs over", kOverRun, kOverPlan},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const RunResult without = RunBatch(c.input);
    const RunResult run = RunBatch(c.input, {.arguments = {"--plan", folder / "side.txt"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, without.out) << "the screen is the one without --plan";
    EXPECT_EQ(ReadWholeFile(folder / "side.txt"), c.plan);
    EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.txt"}) << "a temporary file was left";
  }
  EXPECT_EQ(RunBatch(kReportRun).out, kReportScreen);
  EXPECT_EQ(RunBatch(kOverRun).out, kOverScreen);
}

TEST(PlanFile, AnExistingFileIsReplacedWhole) {
  TempFolder folder;
  WriteFile(folder / "side.txt", std::string(5000, 'x') + "\n");
  const RunResult run = RunBatch(kAllFitRun, {.arguments = {"--plan=" + (folder / "side.txt")}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadWholeFile(folder / "side.txt"), kAllFitPlan);
}

// Standard output gets the plan after the final screen; the drive is a
// folder of track files.
TEST(PlanFile, DashWritesThePlanToStandardOutputAfterTheScreen) {
  TempFolder disc;
  WriteFile(disc / "TRACK01.CDA", TrackBytes(4, 5, 0));
  WriteFile(disc / "TRACK02.CDA", TrackBytes(3, 59, 60));
  WriteFile(disc / "TRACK03.CDA", TrackBytes(10, 0, 0));
  const BatchOptions without{.arguments = {"/D:D", "/T:10"}, .env = {{"DUBSORT_DRIVE_D", disc.path()}}};
  const BatchOptions with{.arguments = {"/D:D", "--plan", "-", "/T:10"}, .env = without.env};
  const RunResult screen = RunBatch("\r", without);
  EXPECT_EQ(screen.out, testing::kReportOfThreeTracks + "\n");
  const RunResult run = RunBatch("\r", with);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, screen.out +
                         "Tape plan, 10:00 per side\n"
                         "\n"
                         "SIDE ONE\n"
                         " 1   4:05\n"
                         " 2   3:59\n"
                         "Total running time 8:04, 1:55 left\n"
                         "\n"
                         "SIDE TWO\n"
                         " 3  10:00\n"
                         "Total running time 10:00, 0:00 left\n");
}

// ESC on the selection screen, ESC during the search, "n" to the manual
// entry's question and input that runs out: no plan, and a FILE that was
// there stays as it was.
TEST(PlanFile, NoFileAtEveryOtherEnd) {
  TempFolder empty_disc;
  struct EndCase {
    const char* what;
    std::string input;
    int status;
    std::string last_words;  // of the final screen, to tell the ends apart
  };
  const EndCase cases[] = {
      {"ESC on the selection screen", TypedRun("10", {"4:05", "3:59"}, "\x1b"), 0, "        ╚═══════════════════════╝"},
      {"ESC during the search", TypedRun("10", {"4:05", "3:59", "10:00"}, "\r\x1b"), 0,
       "Cancelled: Program was aborted by the user."},
      {"the answer n", "D\r10\rn", 0, "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?"},
      {"input that runs out", TypedRun("10", {"4:05", "3:59"}, " "), 1, "Input past end of file"},
  };
#ifdef DUBSORT_TEST_JSON
  const std::vector<std::string> names = {"side.txt", "side.json"};
#else
  const std::vector<std::string> names = {"side.txt"};
#endif
  for (const EndCase& c : cases) {
    for (const std::string& name : names) {
      for (const bool existing : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", " + name + (existing ? " that exists" : ""));
        TempFolder folder;
        if (existing) WriteFile(folder / name, "kept\n");
        const RunResult run = RunBatch(c.input, {.arguments = {"--plan", folder / name},
                                                 .env = {{"DUBSORT_DRIVE_D", empty_disc.path()}}});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.last_words), std::string::npos) << run.out;
        if (existing) {
          EXPECT_EQ(ReadWholeFile(folder / name), "kept\n");
          EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{name});
        } else {
          EXPECT_TRUE(fs::is_empty(folder.path()));
        }
      }
    }
  }
}

TEST(PlanFile, AFileThatCannotBeWrittenGivesOneLineAndStatusOne) {
  TempFolder folder;
  fs::create_directory(folder.path() / "taken");
  const std::string missing = folder / "missing/side.txt";
  const std::string taken = folder / "taken";
  const struct {
    std::string file;
    std::string error;
  } cases[] = {
      {missing, "dubsort: cannot write the plan to '" + missing + "': No such file or directory\n"},
      {taken, "dubsort: cannot write the plan to '" + taken + "': Is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const RunResult run = RunBatch(kReportRun, {.arguments = {"--plan", c.file}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kReportScreen) << "the run's screen as it was";
    EXPECT_EQ(run.err, c.error);
  }
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"taken"}) << "a temporary file was left";
  EXPECT_TRUE(fs::is_empty(folder.path() / "taken"));
}

// In the child: files may grow to 100 bytes only, and a write beyond fails
// (EFBIG) instead of killing the process.
bool SmallFilesOnly() {
  const rlimit limit{100, 100};
  return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// A plan cut off halfway is never left behind: the FILE that was there stays.
TEST(PlanFile, AWriteThatFailsHalfwayKeepsTheFileThatWasThere) {
  TempFolder folder;
  WriteFile(folder / "side.txt", "kept\n");
  const RunResult run =
      RunBatch(kReportRun, {.arguments = {"--plan", folder / "side.txt"}, .before_exec = SmallFilesOnly});
  ASSERT_NE(run.status, kBeforeExecFailed) << "cannot limit the file size";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kReportScreen);
  EXPECT_EQ(run.err, "dubsort: cannot write the plan to '" + (folder / "side.txt") + "': File too large\n");
  EXPECT_EQ(ReadWholeFile(folder / "side.txt"), "kept\n");
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.txt"}) << "a temporary file was left";
}

TEST(PlanOption, AMissingFileNameIsRefusedBeforeAnythingIsDrawn) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--plan"}, {"/D:0", "--plan="}, {"--plan", ""}}) {
    SCOPED_TRACE(arguments.back());
    const RunResult run = RunBatch(kAllFitRun, {.arguments = arguments});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dubsort: option '--plan' needs a file name\nTry 'dubsort --help'.\n");
  }
}

// The FILE is no part of the DOS command line: "/t:45" in its path sets no
// tape length, so the tape question is asked and answered.
TEST(PlanOption, TheFileIsNeverReadAsADosOption) {
  TempFolder folder;
  const RunResult run = RunBatch(kAllFitRun, {.arguments = {"--plan", folder / "t:45"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("All tracks will fit on SIDE ONE."), std::string::npos) << run.out;
  EXPECT_EQ(ReadWholeFile(folder / "t:45"), kAllFitPlan);
}

#ifdef DUBSORT_TEST_JSON
// "Total running time   18:01" lines of the report, as hundredths dropped
// to the second.
std::vector<long long> ReportTotals(const std::string& screen) {
  std::vector<long long> totals;
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Total running time")) continue;
    const std::size_t colon = line.rfind(':');
    totals.push_back(std::stoll(line.substr(18, colon - 18)) * 6000 + std::stoll(line.substr(colon + 1)) * 100);
  }
  return totals;
}

TEST(PlanFile, JsonPlansOfTheReportTheAllFitEndAndASideThatRunsOver) {
  const std::string track = R"(
        {
          "number": %N,
          "title": null,
          "artist": null,
          "path": null,
          "length": %L
        })";
  const auto tracks = [&](std::vector<std::pair<int, int>> list) {
    std::string text;
    for (const auto& [number, length] : list) {
      std::string one = track;
      one.replace(one.find("%N"), 2, std::to_string(number));
      one.replace(one.find("%L"), 2, std::to_string(length));
      text += (text.empty() ? "" : ",") + one;
    }
    return list.empty() ? std::string("[]") : "[" + text + "\n      ]";
  };
  const auto side = [&](const char* name, std::vector<std::pair<int, int>> list, int total, int left) {
    return std::string("    {\n      \"name\": \"") + name + "\",\n      \"tracks\": " + tracks(std::move(list)) +
           ",\n      \"total\": " + std::to_string(total) + ",\n      \"left\": " + std::to_string(left) + "\n    }";
  };
  struct JsonCase {
    const char* what;
    std::string input;
    std::string json;
  };
  const JsonCase cases[] = {
      {"the report", kReportRun,
       "{\n  \"tape_side\": 60000,\n  \"sides\": [\n" + side("SIDE ONE", {{1, 24550}, {2, 23950}}, 48500, 11500) +
           ",\n" + side("SIDE TWO", {{3, 60050}}, 60050, -50) +
           "\n  ],\n  \"left_out\": [\n    {\n      \"number\": 4,\n      \"title\": null,\n      \"artist\": null,\n"
           "      \"path\": null,\n      \"length\": 12050\n    }\n  ]\n}\n"},
      {"all tracks fit", kAllFitRun,
       "{\n  \"tape_side\": 180000,\n  \"sides\": [\n" + side("SIDE ONE", {{1, 24550}, {2, 23950}}, 48500, 131500) +
           ",\n" + side("SIDE TWO", {}, 0, 180000) + "\n  ],\n  \"left_out\": []\n}\n"},
      {"side two runs over", kOverRun,
       "{\n  \"tape_side\": 60000,\n  \"sides\": [\n" + side("SIDE ONE", {{1, 54050}}, 54050, 5950) + ",\n" +
           side("SIDE TWO", {{2, 54050}, {3, 54050}}, 108100, -48100) + "\n  ],\n  \"left_out\": []\n}\n"},
  };
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const RunResult run = RunBatch(c.input, {.arguments = {"--plan", folder / "side.json"}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, RunBatch(c.input).out) << "the screen is the one without --plan";
    const std::string written = ReadWholeFile(folder / "side.json");
    EXPECT_EQ(written, c.json);
    // Read back, the sides' totals are the report's running times.
    const nlohmann::json plan = nlohmann::json::parse(written);
    const std::vector<long long> shown = ReportTotals(run.out);
    if (shown.size() == 2) {
      for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(plan["sides"][i]["total"].get<long long>() / 100 * 100, shown[i]);
    } else {
      // The all-fit end shows the one "Total time" line: minutes : seconds : hundredths.
      EXPECT_NE(run.out.find("Total time 8 : 5 : 0\n"), std::string::npos) << run.out;
      EXPECT_EQ(plan["sides"][0]["total"], 8 * 6000 + 5 * 100 + 0);
    }
    for (const auto& plan_side : plan["sides"]) {
      long long sum = 0;
      for (const auto& t : plan_side["tracks"]) sum += t["length"].get<long long>();
      EXPECT_EQ(plan_side["total"].get<long long>(), sum);
      EXPECT_EQ(plan_side["left"].get<long long>(), plan["tape_side"].get<long long>() - sum);
    }
  }
}
#else
TEST(PlanOption, AJsonPlanIsRefusedWithoutJsonSupport) {
  TempFolder folder;
  const RunResult run = RunBatch(kAllFitRun, {.arguments = {"--plan", folder / "side.json"}});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("without nlohmann/json"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(folder.path()));
}
#endif

#if defined(DUBSORT_TEST_AUDIO) && defined(DUBSORT_TEST_JSON)
// A file without a title tag is titled by its name, and names may hold
// anything: what would act rather than show reaches neither plan as it is
// (a right-to-left override, an isolate, DEL).
TEST(PlanFile, AFileNameThatWouldActReachesNeitherPlanAsItIs) {
  TempFolder music, plans;
  const std::string name = "01 Ev\xE2\x80\xAElin\xE2\x81\xA6" "e\x7F";
  ASSERT_TRUE(testing::WriteSound(music / (name + ".wav"), testing::kWav, 8000, 8000));
  const BatchOptions options{.arguments = {"/D:D", "/T:10", "--plan", plans / "side.txt"},
                             .env = {{"DUBSORT_DRIVE_D", music.path()}}};
  EXPECT_EQ(RunBatch("\r", options).status, 0);
  BatchOptions json = options;
  json.arguments.back() = plans / "side.json";
  EXPECT_EQ(RunBatch("\r", json).status, 0);
  EXPECT_NE(ReadWholeFile(plans / "side.txt").find(" 1   0:01  01 Ev?lin?e?\n"), std::string::npos)
      << ReadWholeFile(plans / "side.txt");
  const std::string written = ReadWholeFile(plans / "side.json");
  EXPECT_NE(written.find(R"("title": "01 Ev?lin?e\u007f")"), std::string::npos) << written;
  EXPECT_NE(written.find(R"("path": "01 Ev?lin?e\u007f.wav")"), std::string::npos) << written;
  EXPECT_EQ(nlohmann::json::parse(written)["sides"][0]["tracks"][0]["title"], "01 Ev?lin?e\x7F");
}
#endif

}  // namespace
}  // namespace dubsort::e2e
