// The command line of the real binary: the Linux options, which never touch
// the terminal, and the DOS options in batch runs.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"

namespace dubsort::e2e {
namespace {

const std::string kHelpText = testing::kHelpScreen + "\n";

// In the child: standard output to /dev/full, where every write fails.
bool StdoutToDevFull() {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  return full >= 0 && dup2(full, 1) == 1;
}

TEST(LinuxOptions, HelpWritesTheHelpTextAndExitsZero) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"/T:30", "--help"}, {"--help", "--version"}, {"/?", "-h"}}) {
    SCOPED_TRACE(arguments.front() + " ...");
    const RunResult run = RunBatch("", {.arguments = arguments});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, testing::kHelpOutput);
    EXPECT_EQ(run.err, "");
  }
}

TEST(LinuxOptions, AnUnknownLongOptionIsRefusedWithStatusTwo) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--tapes", "30"}, {"/T:30", "--tape-side=30", "--help"}}) {
    SCOPED_TRACE(arguments.front() + " ...");
    const RunResult run = RunBatch("0\r30\r\r", {.arguments = arguments});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "something was drawn";
    const std::string option = arguments.front().starts_with("--") ? arguments.front() : arguments[1];
    EXPECT_EQ(run.err, "dubsort: unknown option '" + option + "'\nTry 'dubsort --help'.\n");
  }
}

TEST(LinuxOptions, VersionWritesTheNameAndVersionAndExitsZero) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--version"}, {"/D:E", "--version", "--help"}}) {
    SCOPED_TRACE(arguments.front() + " ...");
    const RunResult run = RunBatch("", {.arguments = arguments});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "dubsort " DUBSORT_VERSION "\n");
    EXPECT_EQ(run.err, "");
  }
}

// The help text goes out through stdio; a write that fails must not exit 0.
TEST(LinuxOptions, HelpThatCannotBeWrittenExitsOne) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const RunResult run = RunBatch("", {.arguments = {option}, .before_exec = StdoutToDevFull});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("dubsort: write error"), std::string::npos) << run.err;
  }
}

// The help screen is the final screen of a batch run, the same text --help
// writes.
TEST(DosOptions, HelpScreenIsTheFinalScreenOfABatchRun) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"/?"}, {"/d:e", "x/?y"}, {"/T:30", "/?", "/D:E"}}) {
    SCOPED_TRACE(arguments.front() + " ...");
    const RunResult run = RunBatch("", {.arguments = arguments});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHelpText);
  }
}

TEST(DosOptions, DriveZeroAndTapeLengthAskNothingAndGoStraightToTheEntryScreen) {
  const RunResult run = RunBatch("", {.arguments = {"/D:0", "/T:30", "/P:1"}});
  EXPECT_EQ(run.status, 1) << "the entry screen waits for a line, and the input has ended";
  EXPECT_EQ(run.out.find("Your CD drive letter?"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Tape length per side"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.starts_with(testing::kEntryHeading + "\n"))
      << run.out;
  EXPECT_TRUE(run.out.ends_with("Input past end of file\n")) << run.out;
}

TEST(DosOptions, OptionsAreReadFromTheArgumentsJoinedWithBlanks) {
  const std::string drive_question = kBanner + "Your CD drive letter?\nInput past end of file\n";
  // "/t:4" and "5" join into "/t:4 5", which reads 45: only the drive is asked.
  RunResult run = RunBatch("", {.arguments = {"/t:4", "5"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, drive_question);
  // "x/" and "?" join into "x/ ?", which is no option: the run goes on as
  // usual, and the two words that name nothing are ignored with a warning.
  run = RunBatch("", {.arguments = {"/t:30", "x/", "?"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, drive_question);
  EXPECT_EQ(run.err,
            "dubsort: ignoring 'x/': no such file or folder\n"
            "dubsort: ignoring '?': no such file or folder\n");
}

}  // namespace
}  // namespace dubsort::e2e
