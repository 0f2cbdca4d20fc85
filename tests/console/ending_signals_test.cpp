// The ending signals' clean-up with no terminal claimed, in child processes
// that register what a signal must undo and then get the signal: the file
// is gone, the process killed and reaped, and the signal ends the child as
// its default action would. This test process is a subreaper meanwhile, so
// that a grandchild left unreaped would come to it and be seen.
#include <fcntl.h>
#include <limits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/ending_signals.h"

namespace dubsort {
namespace {

namespace fs = std::filesystem;

class EndingSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dubsort-ending-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  }
  void TearDown() override {
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    fs::remove_all(folder_);
  }

  // Runs `body` in a child; its wait status.
  template <typename Body>
  int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  bool Exists(const std::string& name) const { return fs::exists(folder_ / name); }
  void Make(const std::string& name) const { close(open((folder_ / name).c_str(), O_CREAT | O_WRONLY, 0600)); }
  int Folder() const { return open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

  fs::path folder_;
};

TEST_F(EndingSignals, UndoWhatIsRegisteredThenEndAsTheSignalWould) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    Make("removed");
    Make("forgotten");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int status = InChild([&] {
      close(ends[0]);
      const int folder = Folder();
      RemovedOnEnding removed, forgotten;
      if (!removed.Watch(folder, "removed") || !forgotten.Watch(folder, "forgotten")) return 1;
      forgotten.Forget();
      const pid_t grandchild = fork();
      if (grandchild == 0) {
        for (;;) pause();
      }
      KilledOnEnding killed;
      if (!killed.Watch(grandchild)) return 1;
      if (write(ends[1], &grandchild, sizeof grandchild) != sizeof grandchild) return 1;
      raise(sig);
      return 2;  // the signal did not end the child
    });
    close(ends[1]);
    pid_t grandchild = 0;
    ASSERT_EQ(read(ends[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
    close(ends[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(Exists("removed"));
    EXPECT_TRUE(Exists("forgotten"));
    // Reaped by the child itself, so never handed on to this process.
    EXPECT_EQ(kill(grandchild, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    kill(grandchild, SIGKILL);
    fs::remove(folder_ / "forgotten");
  }
}

TEST_F(EndingSignals, TheHandlersAreThereOnlyWhileSomethingIsRegistered) {
  Make("file");
  const int status = InChild([&] {
    const auto handler = [](int sig) {
      struct sigaction action {};
      sigaction(sig, nullptr, &action);
      return action.sa_handler;
    };
    const int folder = Folder();
    RemovedOnEnding file;
    if (!file.Watch(folder, "file") || handler(SIGTERM) == SIG_DFL) return 1;
    file.Forget();
    return handler(SIGTERM) == SIG_DFL && handler(SIGHUP) == SIG_DFL ? 0 : 3;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Exists("file"));
}

// nohup: a signal ignored from the start stays ignored, and undoes nothing.
TEST_F(EndingSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  Make("file");
  const int status = InChild([&] {
    std::signal(SIGHUP, SIG_IGN);
    RemovedOnEnding file;
    if (!file.Watch(Folder(), "file")) return 1;
    raise(SIGHUP);
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Exists("file"));
}

TEST_F(EndingSignals, ANameLongerThanAFilesCannotBeRegistered) {
  const int folder = Folder();
  {
    RemovedOnEnding file;
    EXPECT_FALSE(file.Watch(folder, std::string(NAME_MAX + 1, 'x').c_str()));
    EXPECT_TRUE(file.Watch(folder, std::string(NAME_MAX, 'x').c_str()));
  }
  close(folder);
}

}  // namespace
}  // namespace dubsort
