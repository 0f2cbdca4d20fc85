// The real binary in a real terminal: tmux on a private socket, keys sent
// with send-keys, the pane read with capture-pane, and the terminal's state
// compared before and after.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "support/expected_screens.h"
#include "tmux.h"

namespace dubsort::e2e {
namespace {

using namespace std::chrono_literals;

class TerminalRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
    ASSERT_FALSE(pane_.folder().empty());
  }

  // After the program ended: the terminal modes as before, colours, autowrap
  // and cursor back, no alternate screen, the cursor at the start of `row`.
  void ExpectTerminalGivenBack(int row) {
    EXPECT_FALSE(pane_.File("before").empty());
    EXPECT_EQ(pane_.File("after"), pane_.File("before"));
    EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
    EXPECT_EQ(pane_.Display("#{cursor_x},#{cursor_y}"), "0," + std::to_string(row - 1));
  }

  TmuxPane pane_;
};

const std::string kBanner =
    "Dubsort - audio CD to cassette tape dubbing        v0.9\n"
    "(c) The Dubsort authors\n"
    "\n"
    "\n";
const std::string kTapeQuestion =
    "Tape length per side (in minutes)\n"
    "(e.g. a 60-minute tape is 30 min. per side) ?";

TEST_F(TerminalRunTest, QuestionsAnsweredThenCtrlC) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath()));
  ASSERT_TRUE(pane_.WaitForPane("Your CD drive letter?")) << pane_.Pane();
  pane_.Keys({"d", "Enter"});
  ASSERT_TRUE(pane_.WaitForPane("per side) ?")) << pane_.Pane();
  pane_.Keys({"86420", "Enter"});
  const std::string asked_twice = kBanner +
                                  "Your CD drive letter? d\n" +
                                  kTapeQuestion + " 86420\n"
                                  "\n"
                                  "Alternate progress display selected.\n"
                                  "\n" +
                                  kTapeQuestion;
  ASSERT_TRUE(pane_.WaitForPane(asked_twice, true)) << pane_.Pane();
  // The cursor waits after the question's "? ".
  EXPECT_EQ(pane_.Display("#{cursor_x},#{cursor_y}"), "46,11");
  pane_.Keys({"C-c"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "130");
  EXPECT_EQ(pane_.Pane(), asked_twice);
  ExpectTerminalGivenBack(13);
}

TEST_F(TerminalRunTest, CtrlCAtTheFirstQuestionInColour) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath()));
  ASSERT_TRUE(pane_.WaitForPane(kBanner + "Your CD drive letter?", true)) << pane_.Pane();
  // "Dubsort" in bright white, the rest in the normal light grey.
  const std::string coloured = pane_.Pane(true);
  const std::size_t name = coloured.find("Dubsort");
  bool bright_white = false;
  for (const auto& [after, parameters] : SgrParameters(coloured)) {
    if (after <= name && std::count(parameters.begin(), parameters.end(), 97) > 0) bright_white = true;
    if (after <= name && std::count(parameters.begin(), parameters.end(), 37) > 0) bright_white = false;
  }
  EXPECT_TRUE(bright_white) << coloured;
  EXPECT_NE(coloured.find("\x1b[37m - audio CD"), std::string::npos) << coloured;
  pane_.Keys({"C-c"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "130");
  EXPECT_EQ(pane_.Pane(), kBanner + "Your CD drive letter?");
  ExpectTerminalGivenBack(6);
}

TEST_F(TerminalRunTest, NoColorSendsNoColour) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath(), 80, 25, "export NO_COLOR=1"));
  ASSERT_TRUE(pane_.WaitForPane("Your CD drive letter?")) << pane_.Pane();
  const std::string coloured = pane_.Pane(true);
  for (const auto& [after, parameters] : SgrParameters(coloured)) {
    for (int p : parameters) EXPECT_FALSE((p >= 30 && p <= 37) || (p >= 40 && p <= 47) || (p >= 90 && p <= 97)) << p;
  }
  EXPECT_EQ(pane_.Pane(), kBanner + "Your CD drive letter?");
  pane_.Keys({"C-c"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "130");
}

// UTF-8 typed in echoes as the same character (by way of code page 437);
// function and cursor keys arrive as keys, not as the letters of their
// escape sequences.
TEST_F(TerminalRunTest, TypedKeysThroughTheDecoder) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath()));
  ASSERT_TRUE(pane_.WaitForPane("Your CD drive letter?")) << pane_.Pane();
  pane_.Type("\xc3\xa9");
  pane_.Keys({"F1", "F12", "Up", "Down", "PageDown", "d"});
  ASSERT_TRUE(pane_.WaitForPane("Your CD drive letter? \xc3\xa9" "d", false)) << pane_.Pane();
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForPane(kBanner + "Your CD drive letter? \xc3\xa9" "d\n" + kTapeQuestion, true))
      << pane_.Pane();
  pane_.Keys({"C-c"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "130");
  ExpectTerminalGivenBack(8);
}

// A resize redraws the screen, and the program goes on as before.
TEST_F(TerminalRunTest, ResizedWhileWaiting) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath()));
  ASSERT_TRUE(pane_.WaitForPane("Your CD drive letter?")) << pane_.Pane();
  pane_.Tmux({"resize-window", "-x", "100", "-y", "30"});
  ASSERT_TRUE(pane_.WaitForPane(kBanner + "Your CD drive letter?", true)) << pane_.Pane();
  pane_.Keys({"d", "Enter"});
  ASSERT_TRUE(pane_.WaitForPane(kBanner + "Your CD drive letter? d\n" + kTapeQuestion, true)) << pane_.Pane();
  EXPECT_EQ(pane_.Display("#{window_width}x#{window_height}"), "100x30");
  pane_.Keys({"C-c"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "130");
  ExpectTerminalGivenBack(8);
}

// The other signals that end a program give the terminal back the same way,
// and end it as their default action would (status 128 + the signal).
TEST_F(TerminalRunTest, EndingSignalsGiveTheTerminalBack) {
  for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    TmuxPane pane;
    ASSERT_TRUE(pane.RunInScript("ulimit -c 0; " + BinaryPath()));
    ASSERT_TRUE(pane.WaitForPane("Your CD drive letter?")) << pane.Pane();
    // The pane runs the script, whose one child is the program.
    const std::string script_pid = pane.Display("#{pane_pid}");
    std::ifstream children("/proc/" + script_pid + "/task/" + script_pid + "/children");
    pid_t program = 0;
    ASSERT_TRUE(children >> program) << "no child of the pane's script";
    ASSERT_EQ(kill(program, sig), 0);
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.File("status"), std::to_string(128 + sig)) << "signal " << sig;
    EXPECT_EQ(pane.File("after"), pane.File("before")) << "signal " << sig;
    EXPECT_EQ(pane.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0") << "signal " << sig;
    // The shell's note of the signal ("Terminated") follows on the row below.
    const std::string text = pane.Pane();
    EXPECT_TRUE(text.starts_with(kBanner + "Your CD drive letter?\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
  }
}

TEST_F(TerminalRunTest, ASmallTerminalIsRefusedUntouched) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath(), 70, 20));
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "1");
  EXPECT_EQ(pane_.Pane(),
            "dubsort: the terminal is 70 columns by 20 rows; Dubsort needs at least 80 columns by 24 rows. Enlarge "
            "the window and start it again.");
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));
  EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
}

// "/?" needs no screen: a terminal too small for one gets the help as text,
// as --help writes it, and the terminal is left as it was.
TEST_F(TerminalRunTest, HelpInASmallTerminalIsPrintedAsText) {
  const std::string file = pane_.folder() + "/help.txt";
  ASSERT_TRUE(pane_.RunInScript(BinaryPath() + " '/?' > " + file, 70, 20));
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "0");
  EXPECT_EQ(pane_.File("help.txt") + "\n", testing::kHelpOutput);
  EXPECT_EQ(pane_.Pane(), "");
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));

  TmuxPane on_screen;
  ASSERT_TRUE(on_screen.RunInScript(BinaryPath() + " /T:30 '/?'", 70, 20));
  ASSERT_TRUE(on_screen.WaitForEnd());
  EXPECT_EQ(on_screen.File("status"), "0");
  EXPECT_TRUE(testing::kHelpOutput.ends_with(on_screen.Pane() + "\n")) << on_screen.Pane();
  EXPECT_EQ(on_screen.File("after"), on_screen.File("before"));
}

// Keys piped in while the output is the terminal: a batch run, whose final
// screen shows in the terminal as it would in a file.
TEST_F(TerminalRunTest, PipedRunShowsTheBatchScreen) {
  const std::string batch = RunProcess({BinaryPath()}, "d\r", {{"NO_COLOR", std::nullopt}, {"DUBSORT_DUMP", std::nullopt}}).out;
  ASSERT_TRUE(pane_.RunInScript("printf 'd\\r' | " + BinaryPath()));
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "1");
  EXPECT_EQ(pane_.Pane() + "\n", batch);
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));
}

// A normal end in the terminal (the help screen ends the program with
// status 0): the screen stays, the prompt would follow on the row below it.
// With standard output to a file, the screens go to the terminal and the
// final screen also to the file, as text.
TEST_F(TerminalRunTest, NormalEndLeavesTheScreenAndWritesRedirectedOutput) {
  const std::string file = pane_.folder() + "/screen.txt";
  ASSERT_TRUE(pane_.RunInScript(BinaryPath() + " /? > " + file));
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "0");
  const std::string screen = pane_.File("screen.txt");
  EXPECT_TRUE(screen.starts_with(kBanner)) << screen;
  EXPECT_EQ(pane_.Pane(), screen);
  ExpectTerminalGivenBack(static_cast<int>(std::count(screen.begin(), screen.end(), '\n')) + 2);
}

// Ctrl+Z in an interactive shell: the terminal is given back while the
// program is stopped, and after fg it is raw again and fully redrawn.
TEST_F(TerminalRunTest, SuspendedAndResumed) {
  if (RunProcess({"bash", "--version"}).status != 0) GTEST_SKIP() << "bash is not installed";
  ASSERT_TRUE(pane_.Start("env PS1='ready$ ' bash --norc --noprofile -i"));
  ASSERT_TRUE(pane_.WaitForPane("ready$")) << pane_.Pane();
  const std::string folder = pane_.folder();
  pane_.Type("stty -g > " + folder + "/before; " + BinaryPath());
  pane_.Keys({"Enter"});
  const std::string question = kBanner + "Your CD drive letter?";
  ASSERT_TRUE(pane_.WaitForPane(question, true)) << pane_.Pane();
  pane_.Keys({"C-z"});
  ASSERT_TRUE(pane_.WaitForPane("Stopped")) << pane_.Pane();
  EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
  pane_.Type("stty -g > " + folder + "/during");
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForFile("during"));
  EXPECT_EQ(pane_.File("during"), pane_.File("before"));

  pane_.Type("fg");
  pane_.Keys({"Enter"});
  // Everything redrawn: the shell's lines are gone, the question is back.
  ASSERT_TRUE(pane_.WaitForPane(question, true)) << pane_.Pane();
  pane_.Keys({"d", "Enter"});
  ASSERT_TRUE(pane_.WaitForPane(kBanner + "Your CD drive letter? d\n" + kTapeQuestion, true)) << pane_.Pane();
  pane_.Keys({"C-c"});
  ASSERT_TRUE(pane_.WaitForPane("ready$")) << pane_.Pane();
  pane_.Type("echo $? > " + folder + "/status; stty -g > " + folder + "/after; tmux -L " + pane_.name() +
             " wait-for -S done");
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "130");
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));
  EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
}

// Keys from a terminal, output elsewhere, and no terminal of its own to draw
// on (a process without a controlling terminal): it says why it cannot go on.
TEST(TerminalOutput, ATerminalThatCannotBeOpenedIsNamedOnStandardError) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  const auto keys_from_a_pty_without_a_controlling_terminal = [] {
    if (setsid() < 0) return false;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    return slave >= 0 && dup2(slave, 0) == 0;
  };
  ChildOptions options;
  options.before_exec = keys_from_a_pty_without_a_controlling_terminal;
  ChildProcess child({BinaryPath()}, options);
  const RunResult result = child.Finish();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "dubsort: cannot open the terminal: " + std::string(std::strerror(ENXIO)) + "\n");
}

}  // namespace
}  // namespace dubsort::e2e
