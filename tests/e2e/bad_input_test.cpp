// Batch runs of the real binary on input that no user means to type: lines of
// a megabyte, NUL bytes, invalid UTF-8, escape sequences cut off by the end of
// the input, and input that ends while the program waits. Each gets its
// defined answer, in the final screen on standard output and in the status.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"

namespace dubsort::e2e {
namespace {

constexpr std::size_t kMegabyte = 1 << 20;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Waits until the program has read everything written so far and sleeps in
// its next read.
bool WaitUntilReading(const ChildProcess& process) {
  if (Eventually([&] { return process.UnreadInput() == 0 && ProcessState(process.pid()) == 'S'; },
                 std::chrono::seconds(20))) {
    return true;
  }
  ADD_FAILURE() << "dubsort did not come to read its input within 20 seconds";
  return false;
}

// The most memory the program has held so far (VmHWM), in kilobytes.
long PeakKilobytes(pid_t pid) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  ADD_FAILURE() << "no VmHWM in /proc/" << pid << "/status";
  return 0;
}

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

using testing::kEntryScreen;

// The selection screen with one track on it as the dump shows it; `row5` is
// the list's first row.
std::string SelectionScreen(const std::string& row5) {
  return testing::SelectionScreen({testing::kEmptyBoxRow, row5}) + "\n";
}

const std::string kOneTrackSelection = SelectionScreen("        ║Track  1    4:05   Y   ║");

// ---- Input that ends while the program waits ----

struct EndCase {
  const char* wait;
  std::string input;
  std::string screen;
};

TEST(BadInputEndOfInput, EndingInEveryKindOfWaitSaysSoAndExitsOne) {
  const std::vector<EndCase> cases = {
      {"drive question", "", kBanner + "Your CD drive letter?\nInput past end of file\n"},
      {"drive question, half a line", "d", kBanner + "Your CD drive letter? d\nInput past end of file\n"},
      {"tape question", "d\r", kBanner + "Your CD drive letter? d\n" + kTapeQuestion + "\nInput past end of file\n"},
      {"tape question after Redo from start", "d\r30 min\r",
       kBanner + "Your CD drive letter? d\n" + kTapeQuestion.substr(0, 34) +
           "(e.g. a 60-minute tape is 30 min. per side) ? 30 min\n\nRedo from start\n\n"
           "(e.g. a 60-minute tape is 30 min. per side) ?\nInput past end of file\n"},
      // Drive Q names no drive: the read fails with 76 and the Y/N question
      // comes; the keys that are neither y nor n are passed over.
      {"Y/N question", "q\r30\rx\x1b[A\r",
       "Accessing CD-ROM...\n"
       "\n"
       "System responded 76 - Invalid drive specification. Drive Q not found.\n"
       "\n"
       "CD-ROM drive Q could not be read. Enter tracks manually (Y/N)?\n"
       "Input past end of file\n"},
      {"manual entry line", "0\r30\r4:05\r3:5",
       kEntryScreen + "Track  1 : 4:05\nTrack  2 : 3:5\nInput past end of file\n"},
      // The selection screen's last drawing ends on row 4, so the message
      // starts row 5, over the first list row.
      {"selection screen", "0\r30\r4:05\r\r",
       SelectionScreen("Input past end of file:05   Y   ║")},
      // A tape side of 1E38 minutes has no seconds in single precision: the
      // failure takes the trap, the second one ends the program.
      {"Hit any key", "0\r1e38\r\r",
       kEntryScreen + "Track  1 :\nOverflow (failure 6 )\nHit any key to return to system\nInput past end of file\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.wait);
    const RunResult run = RunBatch(c.input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.screen);
  }
}

TEST(BadInputEndOfInput, AKeyAtHitAnyKeyEndsWithStatusOneAndNoEndOfInputLine) {
  const RunResult run = RunBatch("0\r1e38\r\r ");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kEntryScreen + "Track  1 :\nOverflow (failure 6 )\nHit any key to return to system\n");
}

// ---- Escape sequences and UTF-8 characters cut off by the end ----

struct CutCase {
  const char* what;
  std::string tail;  // typed at the selection screen, the input's last bytes
  int status;
};

TEST(BadInputCutOff, AnUnfinishedKeyAtTheEndIsNoKey) {
  const std::vector<CutCase> cases = {
      {"CSI", "\x1b[", 1},
      {"CSI with parameters", "\x1b[1;", 1},
      {"SS3", "\x1bO", 1},
      {"the Linux console's F-key form", "\x1b[[", 1},
      {"UTF-8 lead byte", "\xe2", 1},
      {"UTF-8 cut before its last byte", "\xe2\x96", 1},
      // A lone ESC is the ESC key, which ends the selection screen.
      {"lone ESC", "\x1b", 0},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunBatch("0\r30\r4:05\r\r" + c.tail);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.status == 0 ? kOneTrackSelection : SelectionScreen("Input past end of file:05   Y   ║"));
  }
}

TEST(BadInputCutOff, ASequenceCutOffInALineIsNoKey) {
  const RunResult run = RunBatch("0\r30\r4:05\x1b[1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kEntryScreen + "Track  1 : 4:05\nInput past end of file\n");
}

// ---- NUL bytes and invalid UTF-8 ----

// In line input and at the Y/N question, NUL bytes (CTRL+@, an extended key)
// and bytes that are no UTF-8 are passed over: each run gives the same answer
// as the clean one.
TEST(BadInputJunkBytes, NulBytesAndInvalidUtf8AreIgnoredWhereTextIsTyped) {
  struct JunkCase {
    const char* what;
    std::string input;
  };
  using namespace std::string_literals;
  const std::vector<JunkCase> cases = {
      {"clean", "0\r30\r4:05\r\r\x1b"},
      {"NUL bytes", "\0" "0\0\r3\0" "0\r\0" "4:0\0" "5\r\0\r\x1b"s},
      {"stray continuation bytes", "\x80" "0\r3\xbf" "0\r4:05\r\r\x1b"},
      {"bytes UTF-8 never uses", "\xff\xfe" "0\r30\xc0\xaf\r4:05\xf5\r\r\x1b"},
      {"overlong and surrogate forms", "0\xe0\x80\xaf\r30\xed\xa0\x80\r4:05\r\r\x1b"},
      {"a character broken off by the next byte", "0\xc3\r30\xe2\x96\r4:\xf0\x9f" "05\r\r\x1b"},
  };
  for (const JunkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunBatch(c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kOneTrackSelection);
  }
}

TEST(BadInputJunkBytes, JunkAtTheYesNoQuestionIsPassedOver) {
  using namespace std::string_literals;
  const RunResult run = RunBatch("q\r30\r\0\xff\xc3\x1b[A\x1bx\x1bOPy4:05\r\r\x1b"s);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kOneTrackSelection);
}

// On the selection screen a NUL byte is a key like any other: it flips the mark.
TEST(BadInputJunkBytes, ANulByteOnTheSelectionScreenFlipsTheMark) {
  using namespace std::string_literals;
  const RunResult run = RunBatch("0\r30\r4:05\r\r\0\xff\x1b"s);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SelectionScreen("        ║Track  1    4:05   N   ║"));
}

// Invalid UTF-8 in a reply never reaches the screen: a valid character next
// to it still does, as its code page 437 glyph.
TEST(BadInputJunkBytes, InvalidUtf8NextToAValidCharacterKeepsTheCharacter) {
  const RunResult run = RunBatch("\xff\xc3\xa9\xc3\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner + "Your CD drive letter? é\n" + kTapeQuestion + "\nInput past end of file\n");
}

// ---- Lines of a megabyte ----

// Line input keeps the first 255 characters of a line and passes over the
// rest, so the reply, the screen and the memory stay small.
TEST(BadInputLongLines, AMegabyteDriveAnswerIsCutAt255Characters) {
  const std::string input = Repeat('d', kMegabyte) + "\r";
  // The prompt's 22 columns and 255 d's fill three rows and 37 columns.
  const std::string screen = kBanner + "Your CD drive letter? " + Repeat('d', 58) + "\n" + Repeat('d', 80) + "\n" +
                             Repeat('d', 80) + "\n" + Repeat('d', 37) + "\n" + kTapeQuestion +
                             "\nInput past end of file\n";
  for (const RunResult& run : {RunBatchFromFile(input), RunBatch(input)}) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, screen);
  }
}

TEST(BadInputLongLines, AMegabyteTrackLineKeepsItsFirst255Characters) {
  // "1:" and 253 zeros are kept: one minute, no seconds. The zeros past the
  // cap, and the "7" after them, are passed over.
  const RunResult run = RunBatch("0\r30\r1:" + Repeat('0', kMegabyte) + "7\r\r\x1b");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SelectionScreen("        ║Track  1    1:00   Y   ║"));
}

// The program is looked at while it waits in the middle of the line, before
// and after the megabyte: a program that held the line's keys would have
// grown by tens of megabytes (a key text per byte), one that held its bytes
// by one.
TEST(BadInputLongLines, AMegabyteLineDoesNotGrowTheProgram) {
  ChildProcess process = StartBatch();
  ASSERT_TRUE(process.Write("0\r30\r1:"));
  ASSERT_TRUE(WaitUntilReading(process));
  const long before = PeakKilobytes(process.pid());
  ASSERT_TRUE(process.Write(Repeat('0', kMegabyte)));
  ASSERT_TRUE(WaitUntilReading(process));
  const long after = PeakKilobytes(process.pid());
  ASSERT_TRUE(process.Write("\r\r\x1b"));
  const RunResult run = FinishBatch(process);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SelectionScreen("        ║Track  1    1:00   Y   ║"));
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine, so the peak says nothing here";
  }
  EXPECT_LT(after - before, 512) << "peak " << before << " KB before the megabyte, " << after << " KB after";
}

}  // namespace
}  // namespace dubsort::e2e
