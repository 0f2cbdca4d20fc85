// The real binary in a real terminal: tmux on a private socket, keys sent
// with send-keys, the pane read with capture-pane, and the terminal's state
// compared before and after.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"

namespace dubsort::e2e {
namespace {

using namespace std::chrono_literals;

bool HaveTmux() { return RunProcess({"tmux", "-V"}).status == 0; }

// One tmux server of our own (its socket named after this process, so that
// tests running side by side never meet), one pane, and a folder for what the
// pane's script leaves behind.
class TmuxPane {
 public:
  TmuxPane() {
    static int count = 0;
    name_ = "dubsort-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    char folder[] = "/tmp/dubsort-e2e-XXXXXX";
    if (mkdtemp(folder) != nullptr) folder_ = folder;
  }
  ~TmuxPane() {
    if (started_) Tmux({"kill-server"});
    if (!folder_.empty()) RunProcess({"rm", "-rf", folder_});
  }

  // Runs `command` (a shell command line) in a new pane of the given size,
  // between two `stty -g`, its status saved. The pane then stays as the
  // program left it until the server ends.
  bool RunInScript(const std::string& command, int columns = 80, int rows = 25, const std::string& env = {}) {
    std::ofstream script(folder_ + "/run.sh");
    script << "trap 'true' INT\n"  // the script itself lives on after Ctrl+C
           << "unset NO_COLOR DUBSORT_DUMP\n"
           << env << "\n"
           << "stty -g > " << folder_ << "/before\n"
           << command << "\n"
           << "echo $? > " << folder_ << "/status\n"
           << "stty -g > " << folder_ << "/after\n"
           << "tmux -L " << name_ << " wait-for -S done\n"
           << "exec tmux -L " << name_ << " wait-for never\n";
    script.close();
    return Start("sh " + folder_ + "/run.sh", columns, rows);
  }

  bool Start(const std::string& pane_command, int columns = 80, int rows = 25) {
    started_ = true;
    return RunProcess({"tmux", "-L", name_, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns),
                       "-y", std::to_string(rows), pane_command})
               .status == 0;
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"send-keys"};
    command.insert(command.end(), keys.begin(), keys.end());
    Tmux(command);
  }
  // Text typed as it is, not read as key names.
  void Type(const std::string& text) { Tmux({"send-keys", "-l", text}); }

  // The pane's rows, trailing blanks and trailing empty rows removed; with
  // `colours` tmux's SGR sequences are kept.
  std::string Pane(bool colours = false) {
    std::vector<std::string> command = {"capture-pane", "-p", "-J"};
    if (colours) command.push_back("-e");
    // The program writes every cell, blanks included, and tmux keeps them.
    std::string text;
    for (char c : Tmux(command).out) {
      if (c == '\n') {
        while (!text.empty() && text.back() == ' ') text.pop_back();
      }
      text += c;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // Polls the pane until it shows `text` (or, with `whole`, is exactly
  // `text`); false at the deadline.
  bool WaitForPane(const std::string& text, bool whole = false, std::chrono::seconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string pane = Pane();
      if (whole ? pane == text : pane.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Waits for the script's signal that the program has ended.
  bool WaitForEnd() {
    const RunResult wait = RunProcess({"tmux", "-L", name_, "wait-for", "done"}, {}, {}, 20s);
    return !wait.timed_out && wait.status == 0;
  }

  bool WaitForFile(const std::string& file) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!File(file).empty()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  std::string File(const std::string& file) const {
    std::ifstream in(folder_ + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  std::string Display(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  RunResult Tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"tmux", "-L", name_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess(command);
  }

  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string folder_;
  bool started_ = false;
};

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

}  // namespace
}  // namespace dubsort::e2e
