// The child process that reads a disc through libcdio, with the library's
// open held by shim/slow_calls.cpp: it never outlives the program, whatever
// ends that, and its time is the time it can run, not a stop of the job
// (Ctrl+Z). This test process is a subreaper meanwhile, so that a child
// left behind comes to it and is seen. Regression: the child ran on (with
// ppid 1) after SIGTERM or SIGHUP to dubsort, and a good image was refused
// with 72 after a stop longer than the child's 30 seconds.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "acquire/host_fixtures.h"
#include "acquire/nrg_fixtures.h"
#include "acquire/places/disc_reader.h"
#include "batch_run.h"
#include "slow_calls.h"
#include "tmux.h"

namespace dubsort::e2e {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::WriteFile;

// The parent of process `pid`, from /proc/PID/stat; 0 when it is gone.
pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end == std::string::npos ? 0 : std::atoi(text.c_str() + name_end + 4);
}

// Whether process `pid` runs the program under test.
bool RunsDubsort(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
         std::filesystem::canonical(BinaryPath(), error);
}

class DiscChild : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HostReadsDiscs()) GTEST_SKIP() << "built without libcdio: no child reads a disc";
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    WriteFile(folder_ / "disc.nrg", testing::AudioNrg({0, 750}, 1500));
  }
  void TearDown() override {
    EndReader();
    prctl(PR_SET_CHILD_SUBREAPER, 0);
  }

  // The child, should it have outlived the program and come to this
  // process: killed and reaped.
  void EndReader() {
    if (reader_ > 0 && ParentOf(reader_) == getpid()) {
      kill(reader_, SIGKILL);
      waitpid(reader_, nullptr, 0);
    }
    reader_ = 0;
  }

  // dubsort reading the image as drive D, its child held in the library for
  // `delay_ms`.
  ChildProcess Start(const std::string& delay_ms, const std::function<bool()>& before_exec = {},
                     std::chrono::milliseconds timeout = ChildOptions{}.timeout) {
    return StartBatch({.env = WithSlowCalls({{"DUBSORT_DRIVE_D", folder_ / "disc.nrg"},
                                             {"DUBSORT_SHIM_CDIO_DELAY", delay_ms}},
                                            shim_ / "ready"),
                       .before_exec = before_exec,
                       .timeout = timeout});
  }

  TempFolder folder_, shim_;
  pid_t reader_ = 0;  // the child, once held
};

TEST_F(DiscChild, EndsWithTheProgram) {
  struct SignalCase {
    const char* what;
    int sig;
  };
  // SIGKILL reaches no handler: the child dies with the program and comes
  // to this process to be reaped. Every other signal's handler kills and
  // reaps it before the program ends.
  const SignalCase cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGKILL", SIGKILL}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((shim_ / "ready").c_str());
    ChildProcess dubsort = Start("600000");
    ASSERT_TRUE(dubsort.Write("D\r30\r"));
    reader_ = HeldProcess(shim_ / "ready");
    ASSERT_GT(reader_, 0) << "the child never reached libcdio";
    ASSERT_NE(reader_, dubsort.pid());
    kill(dubsort.pid(), c.sig);
    const RunResult run = FinishBatch(dubsort);
    EXPECT_EQ(run.status, 128 + c.sig);
    if (c.sig == SIGKILL) {
      EXPECT_TRUE(Eventually([&] { return ProcessState(reader_) == 'Z'; }, 5s)) << ProcessState(reader_);
    } else {
      EXPECT_EQ(ProcessState(reader_), 0) << "the child is still there";
    }
    EndReader();
  }
}

// Stopped with the program for longer than the child's time, a good image
// is still read once the job goes on.
TEST_F(DiscChild, AStopDoesNotCountAgainstItsTime) {
  ChildProcess dubsort = Start("2000", [] { return setpgid(0, 0) == 0; }, 90s);
  ASSERT_TRUE(dubsort.Write("D\r30\r\x1b"));
  reader_ = HeldProcess(shim_ / "ready");
  ASSERT_GT(reader_, 0) << "the child never reached libcdio";
  kill(-dubsort.pid(), SIGSTOP);
  std::this_thread::sleep_for(35s);
  kill(-dubsort.pid(), SIGCONT);
  const RunResult run = FinishBatch(dubsort);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Track  2    0:10   Y"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("System responded"), std::string::npos) << run.out;
}

// The terminal front end's handlers do the same, and give the terminal back.
TEST_F(DiscChild, SigtermOnATerminalEndsItAndGivesTheTerminalBack) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
  std::string exports;
  for (const auto& [name, value] : WithSlowCalls({{"DUBSORT_DRIVE_D", folder_ / "disc.nrg"},
                                                  {"DUBSORT_SHIM_CDIO_DELAY", "600000"}},
                                                 shim_ / "ready")) {
    exports += "export " + name + "='" + value.value_or("") + "'\n";
  }
  TmuxPane pane;
  ASSERT_TRUE(pane.RunInScript(BinaryPath() + " /D:d /T:30", 80, 25, exports));
  reader_ = HeldProcess(shim_ / "ready");
  ASSERT_GT(reader_, 0) << pane.Pane();
  const pid_t dubsort = ParentOf(reader_);
  ASSERT_GT(dubsort, 1);
  kill(dubsort, SIGTERM);
  ASSERT_TRUE(pane.WaitForEnd()) << pane.Pane();
  EXPECT_EQ(pane.File("status"), "143");
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  EXPECT_TRUE(Eventually([&] { return ProcessState(reader_) == 0; }, 5s)) << "the child is still there";
  // Not this process's to reap: it was the pane's.
  if (RunsDubsort(reader_)) kill(reader_, SIGKILL);
  reader_ = 0;
}

}  // namespace
}  // namespace dubsort::e2e
