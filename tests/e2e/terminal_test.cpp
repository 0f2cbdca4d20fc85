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

using testing::kBanner;
using testing::kTapeQuestion;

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

// A terminal too small for the screen, or one that cannot move its cursor,
// is refused before anything is changed.
TEST_F(TerminalRunTest, ATerminalThatCannotShowTheScreenIsRefusedUntouched) {
  struct Case {
    int columns;
    int rows;
    std::string env;
    std::string message;
  };
  const Case cases[] = {
      {70, 20, "",
       "dubsort: the terminal is 70 columns by 20 rows; Dubsort needs at least 80 columns by 24 rows. Enlarge "
       "the window and start it again."},
      {80, 25, "export TERM=dumb",
       "dubsort: this terminal (TERM=dumb) cannot move its cursor, and Dubsort draws a whole screen; run it in a "
       "terminal window, or pipe its keys in."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TmuxPane pane;
    ASSERT_TRUE(pane.RunInScript(BinaryPath(), c.columns, c.rows, c.env));
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.File("status"), "1");
    EXPECT_EQ(pane.Pane(), c.message);
    EXPECT_EQ(pane.File("after"), pane.File("before"));
    EXPECT_EQ(pane.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
  }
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

// From the drive question to the selection screen of three tracks, on a
// 30-minute side.
void ToSelection(TmuxPane& pane) {
  ASSERT_TRUE(pane.WaitForPane("Your CD drive letter?")) << pane.Pane();
  pane.Keys({"0", "Enter", "30", "Enter", "4:05", "Enter", "3:59", "Enter", "10:00", "Enter", "Enter"});
  ASSERT_TRUE(pane.WaitForPane("Press ENTER when finished.")) << pane.Pane();
}

const std::string kTrack1 = "Track  1    4:05   ";
const std::string kTrack2 = "Track  2    3:59   ";

// ALT+x (ESC x from the terminal) is an extended key: it flips the track like
// any other, and the run goes on.
TEST_F(TerminalRunTest, AltXFlipsTheTrackOnTheSelectionScreen) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath()));
  ToSelection(pane_);
  pane_.Keys({"M-x"});
  ASSERT_TRUE(pane_.WaitForPane(kTrack1 + "N")) << pane_.Pane();
  EXPECT_NE(pane_.Pane().find(kTrack2 + "Y"), std::string::npos) << pane_.Pane();
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "0");
  EXPECT_NE(pane_.Pane().find("All tracks will fit on SIDE ONE."), std::string::npos) << pane_.Pane();
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));
}

// An arrow whose bytes come apart, ESC and then "[B" 60 ms later (as over
// ssh), is still the arrow within the escape delay: the highlight moves.
// The delay is 10 s, which no load on the machine stretches 60 ms to (with
// the default 100 ms a busy machine made the ESC the ESC key); so the run
// ends with ENTER, not with an ESC that would wait the delay out.
TEST_F(TerminalRunTest, ASplitArrowMovesTheHighlight) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath(), 80, 25, "export ESCDELAY=10000"));
  ToSelection(pane_);
  pane_.Keys({"Escape"});
  std::this_thread::sleep_for(60ms);
  pane_.Type("[B");
  pane_.Keys({"Space"});
  ASSERT_TRUE(pane_.WaitForPane(kTrack2 + "N")) << pane_.Pane();
  EXPECT_NE(pane_.Pane().find(kTrack1 + "Y"), std::string::npos) << pane_.Pane();
  EXPECT_EQ(pane_.Pane().find("[B"), std::string::npos) << pane_.Pane();
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "0");
  EXPECT_NE(pane_.Pane().find("All tracks will fit on SIDE ONE."), std::string::npos) << pane_.Pane();
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));
}

// Twenty typed tracks on a 10-minute side: the search, a million
// combinations, is over long before any key sent after it began could come,
// so its keys are typed ahead, with the selection's ENTER in one write. An
// ESC last of them waits for its escape delay alone at the end of the input;
// the search waits with it, and the ESC cancels at its combination, the
// screen the same as when the keys are piped in.
TEST_F(TerminalRunTest, AnEscTypedAheadCancelsTheSearchAtItsCombination) {
  std::vector<std::string> tracks;
  for (int i = 1; i <= 20; ++i) tracks.push_back(std::to_string(1 + i % 4) + ":" + std::to_string(10 + 2 * i));
  struct Case {
    std::vector<std::string> keys;  // after the tracks, in one write
    std::string piped;
  };
  const Case cases[] = {
      {{"Enter", "Escape"}, "\r\x1b"},
      {{"Enter", "x", "Space", "Escape"}, "\rx \x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piped);
    std::string typed = "0\r10\r";
    for (const std::string& track : tracks) typed += track + "\r";
    typed += "\r";
    const RunResult piped =
        RunProcess({BinaryPath()}, typed + c.piped, {{"NO_COLOR", std::nullopt}, {"DUBSORT_DUMP", std::nullopt}});
    ASSERT_EQ(piped.status, 0);
    ASSERT_NE(piped.out.find("\nCancelled: Program was aborted by the user.\n"), std::string::npos) << piped.out;

    TmuxPane pane;
    ASSERT_TRUE(pane.RunInScript(BinaryPath()));
    ASSERT_TRUE(pane.WaitForPane("Your CD drive letter?")) << pane.Pane();
    pane.Keys({"0", "Enter", "10", "Enter"});
    for (const std::string& track : tracks) pane.Keys({track, "Enter"});
    pane.Keys({"Enter"});
    ASSERT_TRUE(pane.WaitForPane("Press ENTER when finished.")) << pane.Pane();
    pane.Keys(c.keys);
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.File("status"), "0");
    EXPECT_EQ(pane.Pane() + "\n", piped.out);
    EXPECT_EQ(pane.File("after"), pane.File("before"));
  }
}

// Under LC_ALL=C not one byte above 127 goes to the terminal, box and arrows
// included: everything the program writes is caught with pipe-pane.
TEST_F(TerminalRunTest, CLocaleGetsOnlyAscii) {
  const std::string written = pane_.folder() + "/written";
  ASSERT_TRUE(pane_.RunInScript("tmux -L " + pane_.name() + " pipe-pane 'cat > " + written + "'; " + BinaryPath(), 80,
                                25, "export LC_ALL=C"));
  ASSERT_TRUE(pane_.WaitForPane("Your CD drive letter?")) << pane_.Pane();
  pane_.Keys({"0", "Enter", "30", "Enter"});
  for (int track = 1; track <= 16; ++track) pane_.Keys({"1:00", "Enter"});
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForPane("Press ENTER when finished.")) << pane_.Pane();
  pane_.Keys({"Escape"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "0");
  // tmux hands the output on to the pipe in its own time: wait for the
  // farewell, the program's last bytes.
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while ((bytes = pane_.File("written")).find("\x1b[0m\x1b[?7h\x1b[?25h\x1b[") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  // Only the cells that change are sent, so the texts come in words.
  EXPECT_NE(bytes.find("Play"), std::string::npos) << ::testing::PrintToString(bytes);
  EXPECT_NE(bytes.find("Track 16"), std::string::npos) << ::testing::PrintToString(bytes);
  // With terminfo the box goes through tmux's line-drawing set (switched on
  // with SO), and tmux keeps such a cell as its VT100 letter; without
  // terminfo it is drawn with ASCII stand-ins.
  const bool line_drawing = bytes.find('\x0e') != std::string::npos;
  const std::string corner = line_drawing ? "l" : "+", line = line_drawing ? "q" : "-", side = line_drawing ? "x" : "|";
  auto lines = [&](int count) {
    std::string run;
    for (int i = 0; i < count; ++i) run += line;
    return run;
  };
  std::string box =
      "      Please select the tracks you wish to include on your recording...\n"
      "\n"
      "        " + corner + line + "Track #" + lines(4) + "Time" + lines(2) + "Play" + line +
      (line_drawing ? "k" : "+") + "\n"
      "        " + side + "                       " + side + "\n";
  for (int track = 1; track <= 15; ++track) {
    const std::string number = (track < 10 ? " " : "") + std::to_string(track);
    box += "        " + side + "Track " + number + "    1:00   Y   " + side;
    if (track == 6) box += "       SPACE: Toggle track";
    if (track == 10) box += "    Press ENTER when finished.";
    box += "\n";
  }
  box += "        " + side + "  v  v  v  v  v  v  v  " + side + "\n" +
         "        " + (line_drawing ? "m" : "+") + lines(23) + (line_drawing ? "j" : "+");
  EXPECT_EQ(pane_.Pane(), box);
  for (unsigned char c : bytes) ASSERT_LT(c, 128u) << "in " << ::testing::PrintToString(bytes);
  EXPECT_EQ(pane_.File("after"), pane_.File("before"));
}

// Shrunk to 60x18 on the selection screen: the notice, while the keys go on
// being read; back at 80x25, the whole screen with every mark kept.
TEST_F(TerminalRunTest, ShrunkAndGrownAgainOnTheSelectionScreen) {
  ASSERT_TRUE(pane_.RunInScript(BinaryPath()));
  ToSelection(pane_);
  pane_.Keys({"Space"});
  ASSERT_TRUE(pane_.WaitForPane(kTrack1 + "N")) << pane_.Pane();
  ASSERT_EQ(pane_.Tmux({"resize-window", "-x", "60", "-y", "18"}).status, 0);
  ASSERT_TRUE(pane_.WaitForPane(std::string(8, '\n') + "       Dubsort needs at least 80 columns by 24 rows.", true))
      << pane_.Pane();
  pane_.Keys({"Down", "Space"});
  ASSERT_EQ(pane_.Tmux({"resize-window", "-x", "80", "-y", "25"}).status, 0);
  ASSERT_TRUE(pane_.WaitForPane(kTrack2 + "N")) << pane_.Pane();
  const std::string pane = pane_.Pane();
  EXPECT_TRUE(pane.starts_with("      Please select the tracks you wish to include on your recording...\n")) << pane;
  EXPECT_NE(pane.find(kTrack1 + "N"), std::string::npos) << pane;
  EXPECT_NE(pane.find("Track  3   10:00   Y"), std::string::npos) << pane;
  EXPECT_NE(pane.find("\xe2\x95\x9a\xe2\x95\x90"), std::string::npos) << "the box's bottom: " << pane;
  EXPECT_EQ(pane.find("Dubsort needs"), std::string::npos) << pane;
  pane_.Keys({"Enter"});
  ASSERT_TRUE(pane_.WaitForEnd());
  EXPECT_EQ(pane_.File("status"), "0");
  EXPECT_NE(pane_.Pane().find("All tracks will fit on SIDE ONE."), std::string::npos) << pane_.Pane();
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

// The selection screen as a terminal that is not UTF-8 shows it: its box in
// the terminal's line-drawing set, which tmux keeps as the VT100 letters, or
// in ASCII stand-ins in a build without terminfo.
std::string InTheCLocale(std::string screen, bool line_drawing) {
  const std::pair<std::string, std::string> box[] = {{"╔", "l+"}, {"╗", "k+"}, {"╚", "m+"},
                                                     {"╝", "j+"}, {"═", "q-"}, {"║", "x|"}};
  for (const auto& [glyph, stand_ins] : box) {
    for (std::size_t at; (at = screen.find(glyph)) != std::string::npos;) {
      screen.replace(at, glyph.size(), 1, stand_ins[line_drawing ? 0 : 1]);
    }
  }
  return screen;
}

// Titles from a playlist (its entries' files need not exist: the lengths are
// the playlist's) as the terminal shows them: in a UTF-8 locale as
// themselves, wide and combining characters included, the same as the batch
// dump; in the C locale as code page 437 in ASCII, one "?" per character the
// code page lacks. Control characters are "?" in both. Moving to the next
// track leaves nothing of the title before, halves of wide characters
// included.
TEST_F(TerminalRunTest, TitlesInUtf8AndInTheCLocale) {
  const std::string playlist = pane_.folder() + "/mix.m3u";
  std::ofstream(playlist) << "#EXTM3U\n"
                             "#EXTINF:245,\xE5\xAE\x87\xE5\xA4\x9A\xE7\x94\xB0 - \xE6\x97\xA5\xE6\x9C\xAC Song\n"
                             "1.flac\n"
                             "#EXTINF:185,Cafe\xCC\x81 \xE2\x80\xAE" "evil\x1B[31m\n"
                             "2.flac\n";
  const std::string selection = testing::SelectionScreen({testing::kEmptyBoxRow,
                                                          "        ║Track  1    4:05   Y   ║",
                                                          "        ║Track  2    3:05   Y   ║"}) +
                                "\n\n";
  struct Case {
    std::string locale;
    std::string first, second;  // row 23 on each track
  };
  const Case cases[] = {
      {"C.UTF-8", "Track  1: \xE5\xAE\x87\xE5\xA4\x9A\xE7\x94\xB0 - \xE6\x97\xA5\xE6\x9C\xAC Song",
       "Track  2: Cafe\xCC\x81 ?evil?[31m"},
      {"C", "Track  1: ??? - ?? Song", "Track  2: Cafe? ?evil?[31m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TmuxPane pane;
    ASSERT_TRUE(pane.RunInScript(BinaryPath() + " /D:d /T:1", 80, 25,
                                 "export LC_ALL=" + c.locale + " DUBSORT_DRIVE_D=" + playlist));
    ASSERT_TRUE(pane.WaitForPane("Track  1:")) << pane.Pane();
    const std::string pane_text = pane.Pane();
    const bool line_drawing = pane_text.find("\n        lqTrack #") != std::string::npos;
    const auto as_shown = [&](const std::string& screen) {
      return c.locale == "C" ? InTheCLocale(screen, line_drawing) : screen;
    };
    EXPECT_EQ(pane_text, as_shown(selection + c.first));
    pane.Keys({"Down"});
    ASSERT_TRUE(pane.WaitForPane("Track  2:")) << pane.Pane();
    EXPECT_EQ(pane.Pane(), as_shown(selection + c.second));
    pane.Keys({"Escape"});
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.File("status"), "0");
  }
  const RunResult batch =
      RunProcess({BinaryPath(), "/D:d", "/T:1"}, "\x1b[B\x1b", {{"DUBSORT_DRIVE_D", playlist}, {"LC_ALL", "C"}});
  EXPECT_EQ(batch.status, 0);
  EXPECT_EQ(batch.out, selection + cases[0].second + "\n") << "the dump is UTF-8 whatever the locale";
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
