// Batch runs of the real binary: keys piped in, the final screen on stdout.

#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"

namespace dubsort::e2e {
namespace {

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  }
};

// printf 'd\r' | dubsort
TEST_F(BatchRunTest, DriveAnsweredThenTheInputEnds) {
  const RunResult run = RunBatch("d\r");
  EXPECT_EQ(run.out, kBanner +
                         "Your CD drive letter? d\n" +
                         kTapeQuestion + "\n"
                         "Input past end of file\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
}

// printf 'd\r86420\r' | dubsort
TEST_F(BatchRunTest, AlternateProgressNoticeAndTheTapeQuestionAgain) {
  const RunResult run = RunBatch("d\r86420\r");
  EXPECT_EQ(run.out, kBanner +
                         "Your CD drive letter? d\n" +
                         kTapeQuestion + " 86420\n"
                         "\n"
                         "Alternate progress display selected.\n"
                         "\n" +
                         kTapeQuestion + "\n"
                         "Input past end of file\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(BatchRunTest, NoInputAtAll) {
  const RunResult run = RunBatch("");
  EXPECT_EQ(run.out, kBanner + "Your CD drive letter?\nInput past end of file\n");
  EXPECT_EQ(run.status, 1);
}

// CR, LF and CR LF are each one ENTER, so scripts may end lines either way.
TEST_F(BatchRunTest, EveryLineEndIsOneEnter) {
  const std::string expected = RunBatch("d\r").out;
  EXPECT_EQ(RunBatch("d\n").out, expected);
  EXPECT_EQ(RunBatch("d\r\n").out, expected);
  const std::string twice = RunBatch("d\r86420\r").out;
  EXPECT_EQ(RunBatch("d\n86420\n").out, twice);
  EXPECT_EQ(RunBatch("d\r\n86420\r\n").out, twice);
}

// UTF-8 typed in shows as the code page's character; what the code page
// lacks, and bytes that are no UTF-8 at all, are dropped; escape sequences
// are keys, never text.
TEST_F(BatchRunTest, TypedTextThroughTheKeyDecoder) {
  const RunResult run = RunBatch("\xc3\xa9\xe2\x82\xac\xff\x1b[1;5A\x1bOPx\r");
  EXPECT_EQ(run.out.substr(0, run.out.find('\n', kBanner.size())),
            kBanner + "Your CD drive letter? \xc3\xa9x");
  EXPECT_EQ(run.status, 1);
}

TEST_F(BatchRunTest, AnsiDumpCarriesTheColours) {
  const RunResult plain = RunBatch("d\r");
  const RunResult ansi = RunBatch("d\r", {.env = {{"DUBSORT_DUMP", "ansi"}}});
  EXPECT_EQ(ansi.status, 1);
  // The name in bright white, the rest of the banner in light grey.
  EXPECT_TRUE(ansi.out.starts_with(
      "\x1b[0m\x1b[0;97;40mDubsort\x1b[0;37;40m - audio CD to cassette tape dubbing        v" DUBSORT_VERSION "\x1b[0m\n"
      "\x1b[0m\x1b[0;37;40m(c) The Dubsort authors\x1b[0m\n"))
      << ansi.out;
  // Every line that is not empty starts from a reset and ends with one, and
  // without the sequences the dump is the plain one.
  for (std::size_t start = 0; start < ansi.out.size();) {
    const std::size_t end = ansi.out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = ansi.out.substr(start, end - start);
    if (!line.empty()) {
      EXPECT_TRUE(line.starts_with("\x1b[0m") && line.ends_with("\x1b[0m")) << line;
    }
    start = end + 1;
  }
  EXPECT_EQ(StripSgr(ansi.out), plain.out);
}

TEST_F(BatchRunTest, OnlyAnsiChangesTheDump) {
  const std::string plain = RunBatch("d\r").out;
  EXPECT_EQ(RunBatch("d\r", {.env = {{"DUBSORT_DUMP", "text"}}}).out, plain);
  EXPECT_EQ(RunBatch("d\r", {.env = {{"DUBSORT_DUMP", ""}}}).out, plain);
  EXPECT_EQ(RunBatch("d\r", {.env = {{"NO_COLOR", "1"}}}).out, plain);
}

// A megabyte of arbitrary bytes with no ENTER among them: one reply that
// never ends, so the run ends at the end of the input, neither crashing nor
// hanging, however the bytes decode.
TEST_F(BatchRunTest, ArbitraryBytesEndAtTheEndOfTheInput) {
  std::string bytes;
  std::uint32_t seed = 99;
  while (bytes.size() < 1000000) {
    seed = seed * 1664525u + 1013904223u;
    const char c = static_cast<char>(seed >> 24);
    // No CR or LF, and no M, which after ESC O is the keypad's ENTER.
    if (c != '\r' && c != '\n' && c != 'M') bytes += c;
  }
  const RunResult run = RunBatch(bytes);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("\nInput past end of file\n")) << run.out;
}

}  // namespace
}  // namespace dubsort::e2e
