// Every way a run in a terminal can end, one row each: the real binary in
// tmux (a private server per row), driven with send-keys. Every row checks
// that the terminal is given back: `stty -g` as before the run, the cursor
// shown, autowrap on, no alternate screen, the cursor at the start of the row
// below the program's last row; and the exit status and the whole screen the
// program leaves.
//
// The program runs from a non-interactive bash script in the pane, never from
// an interactive shell: an interactive bash puts back its own saved terminal
// modes after a job that was stopped or killed by a signal, which would hide
// the very fault these rows look for. The script keeps its own notes
// ("Terminated", "Hangup") off the screen, in a file, so that the pane shows
// what the program left and nothing else.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "support/expected_screens.h"
#include "tmux.h"

namespace dubsort::e2e {
namespace {

// How the script runs the program.
enum class Shell {
  // Without job control: the script shares the program's process group, so
  // Ctrl+C reaches it too (it traps SIGINT and goes on).
  kPlain,
  // With job control (set -m), for Ctrl+Z: when the program stops, the script
  // goes on, notes the terminal's modes, writes a line of its own on the
  // screen, waits for the test and then brings the program back with fg.
  kJobControl,
  // The program inside a subshell that outlives the hang-up (it traps SIGHUP)
  // to note the program's status, since the script, like a login shell, dies
  // of the hang-up.
  kHangUpWrapper,
};

enum class Act {
  kWaitForScreen,  // poll the pane until it is exactly `text`
  kKeys,           // send-keys `keys`, all in one write to the terminal
  kSignal,         // kill(2) the program with `number`
  kResize,         // resize the window to `number` columns by `rows` rows
  kHangUp,         // kill the pane: the terminal hangs up
  kSuspended,      // after Ctrl+Z: check the terminal while the program is stopped, then fg
};

struct Step {
  Act act;
  std::string text;
  std::vector<std::string> keys;
  int number = 0;
  int rows = 0;
};

Step WaitForScreen(std::string screen) { return {Act::kWaitForScreen, std::move(screen), {}, 0, 0}; }
Step Keys(std::vector<std::string> keys) { return {Act::kKeys, {}, std::move(keys), 0, 0}; }
Step Signal(int sig) { return {Act::kSignal, {}, {}, sig, 0}; }
Step Resize(int columns, int rows) { return {Act::kResize, {}, {}, columns, rows}; }
Step HangUp() { return {Act::kHangUp, {}, {}, 0, 0}; }
// `screen` is what the pane shows while the program is stopped.
Step Suspended(std::string screen) { return {Act::kSuspended, std::move(screen), {}, 0, 0}; }

struct Row {
  std::string name;
  std::vector<Step> steps;
  // The exit status; a second one only where the end is a race by nature.
  std::vector<int> statuses;
  // The whole pane at the end, rows without their trailing blanks; empty
  // when the pane is gone.
  std::string screen;
  Shell shell = Shell::kPlain;
};

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

using testing::kBanner;
using testing::kTapeQuestion;
const std::string kDriveQuestion = "Your CD drive letter?";
using testing::kEntryScreen;
const std::string kYesNoScreen =
    "Accessing CD-ROM...\n"
    "\n"
    "System responded 76 - Invalid drive specification. Drive Q not found.\n"
    "\n"
    "CD-ROM drive Q could not be read. Enter tracks manually (Y/N)?";

// The selection screen of the three tracks that most rows type.
const std::string kSelectionScreen = testing::SelectionScreen({testing::kEmptyBoxRow,
                                                               "        ║Track  1    4:05   Y   ║",
                                                               "        ║Track  2    3:59   Y   ║",
                                                               "        ║Track  3   10:00   Y   ║"});

// What a terminal of `columns` by `rows` shows while it is too small: one
// line on its middle row, centred.
std::string SizeNotice(int columns, int rows) {
  const std::string notice = "Dubsort needs at least 80 columns by 24 rows.";
  return std::string(static_cast<std::size_t>((rows + 1) / 2 - 1), '\n') +
         std::string(static_cast<std::size_t>((columns - static_cast<int>(notice.size())) / 2), ' ') + notice;
}

const std::string kAllFitScreen =
    "Total time 18 : 5 : 50\n"
    "\n"
    "All tracks will fit on SIDE ONE. No optimisation necessary.";

// From the drive question to the selection screen of three tracks on a side
// of `minutes` minutes, every answer typed at once.
std::vector<Step> ToSelection(const std::string& minutes) {
  return {WaitForScreen(kBanner + kDriveQuestion),
          Keys({"0", "Enter", minutes, "Enter", "4:05", "Enter", "3:59", "Enter", "10:00", "Enter", "Enter"}),
          WaitForScreen(kSelectionScreen)};
}

std::vector<Step> ToYesNo() {
  return {WaitForScreen(kBanner + kDriveQuestion), Keys({"q", "Enter", "30", "Enter"}), WaitForScreen(kYesNoScreen)};
}

std::vector<Row> Rows() {
  const std::string shell_line = "The shell has the terminal.";
  return {
      {"AllFit", Join({ToSelection("30"), {Keys({"Enter"})}}), {0}, kAllFitScreen},
      {"Report",
       Join({ToSelection("10"), {Keys({"Enter"})}}),
       {0},
       testing::kReportOfTenMinutes},
      // A lone ESC: the program takes it for the ESC key once the escape
      // delay in which the rest of a sequence would come has passed.
      {"EscOnTheSelectionScreen", Join({ToSelection("10"), {Keys({"Escape"})}}), {0}, kSelectionScreen},
      // The search of three tracks is over in microseconds, far too soon for
      // a key sent after it began; so ESC is typed ahead of it. The keys of
      // one send-keys reach the terminal in one write, so ENTER and ESC are
      // both waiting when the program reads the ENTER, and the search's first
      // poll takes the ESC, as a PC's keyboard buffer would have given it. The
      // second ESC makes the first one the ESC key at once; alone at the end
      // of the input, the first poll would wait out the escape delay for it
      // (TerminalRunTest.AnEscTypedAheadCancelsTheSearchAtItsCombination).
      {"EscDuringTheSearch",
       Join({ToSelection("10"), {Keys({"Enter", "Escape", "Escape"})}}),
       {0},
       "Total time 18 : 5 : 50\n"
       "\n"
       "Optimising 3 tracks for a 10 minute recording... please wait\n"
       "\n"
       "\n"
       "Cancelled: Program was aborted by the user."},
      {"NoAtTheYesNoQuestion", Join({ToYesNo(), {Keys({"n"})}}), {0}, kYesNoScreen},
      {"CtrlCAtALineInput",
       {WaitForScreen(kBanner + kDriveQuestion), Keys({"0", "Enter", "30", "Enter", "4:05", "Enter", "3:5"}),
        WaitForScreen(kEntryScreen + "Track  1 : 4:05\nTrack  2 : 3:5"), Keys({"C-c"})},
       {130},
       kEntryScreen + "Track  1 : 4:05\nTrack  2 : 3:5"},
      {"CtrlCOnTheSelectionScreen", Join({ToSelection("10"), {Keys({"C-c"})}}), {130}, kSelectionScreen},
      {"CtrlCAtTheYesNoQuestion", Join({ToYesNo(), {Keys({"C-c"})}}), {130}, kYesNoScreen},
      {"SigtermAtALineInput",
       {WaitForScreen(kBanner + kDriveQuestion), Keys({"0", "Enter", "4"}),
        WaitForScreen(kBanner + "Your CD drive letter? 0\n" + kTapeQuestion + " 4"), Signal(SIGTERM)},
       {128 + SIGTERM},
       kBanner + "Your CD drive letter? 0\n" + kTapeQuestion + " 4"},
      {"SighupOnTheSelectionScreen", Join({ToSelection("10"), {Signal(SIGHUP)}}), {128 + SIGHUP}, kSelectionScreen},
      // The hang-up reaches the program twice, as it does when a terminal
      // window is closed: its reads find the end of the input at once, and
      // SIGHUP follows as soon as the script (the session's leader) has died
      // of it. Either may win; both end the program, with status 1 ("Input
      // past end of file") or by SIGHUP.
      {"PaneKilled",
       {WaitForScreen(kBanner + kDriveQuestion), Keys({"0", "Enter", "30", "Enter", "4:05", "Enter"}),
        WaitForScreen(kEntryScreen + "Track  1 : 4:05\nTrack  2 :"), HangUp()},
       {1, 128 + SIGHUP},
       "",
       Shell::kHangUpWrapper},
      {"SuspendedThenResumed",
       Join({ToSelection("30"),
             {Keys({"C-z"}), Suspended(kSelectionScreen + "\n" + shell_line), WaitForScreen(kSelectionScreen),
              Keys({"Enter"})}}),
       {0},
       kAllFitScreen,
       Shell::kJobControl},
      // Shrunk below 80x24, the program shows the size it needs; grown
      // again, it must draw every cell anew, since the terminal kept none of
      // the screen.
      {"ResizedOnTheSelectionScreen",
       Join({ToSelection("30"),
             {Resize(60, 20), WaitForScreen(SizeNotice(60, 20)), Resize(80, 25),
              WaitForScreen(kSelectionScreen), Keys({"Enter"})}}),
       {0},
       kAllFitScreen},
      // Resized by rows only and by columns only while too small, the notice
      // follows each size; the screen comes back only once both are enough.
      {"ResizedByRowsOnlyAndColumnsOnlyOnTheSelectionScreen",
       Join({ToSelection("30"),
             {Resize(80, 20), WaitForScreen(SizeNotice(80, 20)), Resize(60, 20), WaitForScreen(SizeNotice(60, 20)),
              Resize(60, 30), WaitForScreen(SizeNotice(60, 30)), Resize(80, 30), WaitForScreen(kSelectionScreen),
              Keys({"Enter"})}}),
       {0},
       kAllFitScreen},
  };
}

std::vector<std::string> ScreenRows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  rows.resize(25);
  return rows;
}

bool ScreenMatches(const std::string& pane, const std::string& expected) {
  const std::vector<std::string> shown = ScreenRows(pane);
  const std::vector<std::string> wanted = ScreenRows(expected);
  return shown == wanted;
}

std::string ExePath(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// One run of one row: its own tmux server (killed when the run ends, however
// it ends) and the program, which is killed too should it outlive a failed
// run (it may have been left stopped).
class MatrixRun {
 public:
  explicit MatrixRun(const Row& row) : row_(row) {
    std::error_code error;
    binary_ = std::filesystem::canonical(BinaryPath(), error).string();
  }
  MatrixRun(const MatrixRun&) = delete;
  MatrixRun& operator=(const MatrixRun&) = delete;
  ~MatrixRun() {
    if (program_ > 0 && ExePath(program_) == binary_) kill(program_, SIGKILL);
  }

  void Start() {
    ASSERT_FALSE(pane_.folder().empty());
    const std::string folder = pane_.folder();
    const std::string tmux = "tmux -L " + pane_.name();
    std::ofstream script(folder + "/run.sh");
    std::string program = "'" + BinaryPath() + "'";
    if (row_.shell == Shell::kJobControl) {
      // bash hands the terminal to its jobs only while its own standard error
      // is the terminal; a script notes nothing about a stopped job anyway.
      script << "set -m\n";
    } else {
      script << "exec 3>&2 2>" << folder << "/notes\n";
      program += " 2>&3";
    }
    script << "trap 'true' INT\n"
           << "unset NO_COLOR DUBSORT_DUMP ESCDELAY\n"
           << "export LC_ALL=C.UTF-8\n"
           << "stty -g > " << folder << "/before\n";
    switch (row_.shell) {
      case Shell::kPlain:
        script << program << "\n";
        break;
      case Shell::kJobControl:
        script << program << "\n"
               << "echo $? > " << folder << "/suspended_status\n"
               << "stty -g > " << folder << "/during\n"
               << "echo 'The shell has the terminal.'\n"
               << tmux << " wait-for -S stopped\n"
               << tmux << " wait-for resume\n"
               << "fg\n";
        break;
      case Shell::kHangUpWrapper:
        script << "( trap 'true' HUP; " << program << "; echo $? > " << folder << "/status )\n";
        break;
    }
    if (row_.shell != Shell::kHangUpWrapper) {
      script << "s=$?\n"
             << "stty -g > " << folder << "/after\n"
             << "echo $s > " << folder << "/status\n"
             << tmux << " wait-for -S done\n"
             << "exec " << tmux << " wait-for never\n";
    }
    script.close();
    ASSERT_TRUE(pane_.Start("bash --norc --noprofile " + folder + "/run.sh"));
  }

  void Drive() {
    for (const Step& step : row_.steps) {
      Do(step);
      if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return;
    }
  }

  // Waits until the program has ended and the script has noted its status.
  void AwaitEnd() {
    if (row_.shell == Shell::kHangUpWrapper) {
      ASSERT_TRUE(pane_.WaitForFile("status")) << "the program did not end after the hang-up";
    } else {
      ASSERT_TRUE(pane_.WaitForEnd()) << pane_.Pane();
    }
  }

  void CheckEnd() {
    if (row_.shell == Shell::kHangUpWrapper) {
      EXPECT_TRUE(StatusAccepted()) << "status " << pane_.File("status");
      EXPECT_TRUE(Eventually([&] { return ProcessState(program_) == 0; })) << "the program is still there";
      return;
    }
    const std::string pane = pane_.Pane();
    EXPECT_TRUE(StatusAccepted()) << "status " << pane_.File("status") << "; the shell noted: " << pane_.File("notes");
    EXPECT_FALSE(pane_.File("before").empty());
    EXPECT_EQ(pane_.File("after"), pane_.File("before"));
    EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
    EXPECT_TRUE(ScreenMatches(pane, row_.screen)) << "the pane:\n" << pane << "\nexpected:\n" << row_.screen;
    // The prompt that follows would start on the row below the last one.
    const std::size_t rows = pane.empty() ? 0 : std::count(pane.begin(), pane.end(), '\n') + 1;
    EXPECT_EQ(pane_.Display("#{cursor_x},#{cursor_y}"), "0," + std::to_string(rows));
  }

 private:
  void Do(const Step& step) {
    switch (step.act) {
      case Act::kWaitForScreen:
        ASSERT_TRUE(pane_.WaitForPane(step.text, true))
            << "waiting for:\n" << step.text << "\nthe pane:\n" << pane_.Pane();
        break;
      case Act::kKeys:
        pane_.Keys(step.keys);
        break;
      case Act::kSignal: {
        const pid_t pid = Program();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, step.number), 0);
        break;
      }
      case Act::kResize:
        ASSERT_EQ(pane_.Tmux({"resize-window", "-x", std::to_string(step.number), "-y", std::to_string(step.rows)})
                      .status,
                  0);
        break;
      case Act::kHangUp:
        ASSERT_GT(Program(), 0);
        ASSERT_EQ(pane_.Tmux({"kill-pane"}).status, 0);
        break;
      case Act::kSuspended:
        CheckSuspended(step.text);
        break;
    }
  }

  // The script's one program: the descendant of the pane's shell that runs
  // the binary.
  pid_t Program() {
    if (program_ > 0) return program_;
    const pid_t shell = std::stoi(pane_.Display("#{pane_pid}"));
    Eventually([&] {
      std::vector<pid_t> pending = {shell};
      while (!pending.empty() && program_ == 0) {
        const pid_t pid = pending.back();
        pending.pop_back();
        if (pid != shell && ExePath(pid) == binary_) program_ = pid;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
          std::ifstream children(task.path() / "children");
          for (pid_t child; children >> child;) pending.push_back(child);
        }
      }
      return program_ > 0;
    });
    EXPECT_GT(program_, 0) << "the program is not running";
    return program_;
  }

  void CheckSuspended(const std::string& screen) {
    ASSERT_EQ(pane_.Tmux({"wait-for", "stopped"}).status, 0);
    EXPECT_EQ(pane_.File("suspended_status"), std::to_string(128 + SIGTSTP));
    EXPECT_EQ(pane_.File("during"), pane_.File("before"));
    EXPECT_EQ(pane_.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
    // The shell's line follows on the row below the program's last row.
    EXPECT_TRUE(pane_.WaitForPane(screen, true)) << pane_.Pane();
    pane_.Tmux({"wait-for", "-S", "resume"});
  }

  bool StatusAccepted() {
    const std::string status = pane_.File("status");
    for (int accepted : row_.statuses) {
      if (status == std::to_string(accepted)) return true;
    }
    return false;
  }

  const Row& row_;
  TmuxPane pane_;
  std::string binary_;
  pid_t program_ = 0;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class TerminalMatrix : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
    if (RunProcess({"bash", "--version"}).status != 0) GTEST_SKIP() << "bash is not installed";
  }
};

TEST_P(TerminalMatrix, EndsWithTheTerminalGivenBack) {
  MatrixRun run(GetParam());
  run.Start();
  ASSERT_FALSE(HasFatalFailure());
  run.Drive();
  if (IsSkipped()) return;
  ASSERT_FALSE(HasFatalFailure());
  run.AwaitEnd();
  ASSERT_FALSE(HasFatalFailure());
  run.CheckEnd();
}

INSTANTIATE_TEST_SUITE_P(Rows, TerminalMatrix, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
}  // namespace dubsort::e2e
