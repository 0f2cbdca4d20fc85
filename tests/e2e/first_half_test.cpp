// Piped runs of the real binary, from the first key to the "Optimising"
// line: the drive and tape answers, the typed tracks, the selection screen
// and the total. What a run leaves on the screen comes out on stdout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct BatchResult {
  int status = -1;
  std::string output;
};

// Runs the binary with `input` as its whole standard input.
BatchResult RunBatch(const std::string& input) {
  const char* binary = std::getenv("DUBSORT_BINARY");
  if (binary == nullptr) ADD_FAILURE() << "DUBSORT_BINARY is not set";
  BatchResult result;
  if (binary == nullptr) return result;
  char path[] = "/tmp/dubsort-first-half-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file";
    return result;
  }
  const bool written = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(fd);
  EXPECT_TRUE(written);
  const std::string command = std::string("'") + binary + "' < '" + path + "'";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  unlink(path);
  return result;
}

TEST(FirstHalf, ThreeTypedTracksFitOnThirtyMinutes) {
  const BatchResult run = RunBatch("0\r30\r4:05\r3:59\r10:00\r\r\r");
  EXPECT_EQ(run.status, 0);
  // Screen rows come out with their trailing blanks removed.
  EXPECT_EQ(run.output,
            "Total time 18 : 5 : 50\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST(FirstHalf, ThreeTypedTracksOnTenMinutesReachTheSearch) {
  // The ESC after the selection's ENTER cancels the search at its first poll.
  const BatchResult run = RunBatch("0\r10\r4:05\r3:59\r10:00\r\r\r\x1b");
  EXPECT_EQ(run.status, 0);
  const std::string lines =
      "Total time 18 : 5 : 50\n"
      "\n"
      "Optimising 3 tracks for a 10 minute recording... please wait\n";
  EXPECT_EQ(run.output.substr(0, lines.size()), lines);
}

TEST(FirstHalf, LineEndsOfEveryKindWork) {
  const BatchResult run = RunBatch("0\n30\r\n4:05\n3:59\r\n10:00\n\n\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(0, 23), "Total time 18 : 5 : 50\n");
}

TEST(FirstHalf, UnmarkedTracksAreLeftOutOfTheTotal) {
  // Down, SPACE: the 3:59 track is left out.
  const BatchResult run = RunBatch("0\r30\r4:05\r3:59\r10:00\r\r\x1b[B \r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "Total time 14 : 6 : 0\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST(FirstHalf, EscOnTheSelectionScreenLeavesItOnStdout) {
  const BatchResult run = RunBatch("0\r30\r-1:30\r3:60\r4:05\r\r\x1b");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "      Please select the tracks you wish to include on your recording...\n"
            "\n"
            "        ╔═Track #════Time══Play═╗\n"
            "        ║                       ║\n"
            "        ║Track  1    4:05   Y   ║\n"
            "        ║                       ║\n"
            "        ║                       ║\n"
            "        ║                       ║\n"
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
            "        ╚═══════════════════════╝\n");
}

TEST(FirstHalf, ThirtyOneTypedTracksAreRefused) {
  std::string keys = "0\r30\r";
  for (int i = 0; i < 31; ++i) keys += "1:00\r";
  const BatchResult run = RunBatch(keys + "\r");
  EXPECT_EQ(run.status, 0);
  const std::string end = "Track 32 :\n\nSorry, process is limited to 30 tracks.\n";
  ASSERT_GE(run.output.size(), end.size());
  EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
}

TEST(FirstHalf, InputEndingDuringTheEntryEndsWithStatus1) {
  const BatchResult run = RunBatch("0\r30\r4:05\r");
  EXPECT_EQ(run.status, 1);
  const std::string end = "Track  2 :\nInput past end of file\n";
  ASSERT_GE(run.output.size(), end.size());
  EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
}

}  // namespace
