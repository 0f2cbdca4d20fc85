// The command line of the real binary: the Linux options, which never touch
// the terminal, and the DOS options in batch runs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kHelpText =
    "Dubsort - audio CD to cassette tape dubbing        v0.9\n"
    "(c) The Dubsort authors\n"
    "\n"
    "\n"
    "--Command-line options--\n"
    "\n"
    "/D:<driveletter>  Specify CD-ROM drive letter\n"
    "                    (Use 0 if no CD-ROM drive)\n"
    "/T:<minutes>      Specify tape length per side (in minutes)\n"
    "/P:<0-3>          Specify progress indicator\n"
    "                    0 No status display\n"
    "                    1 Percent-complete status display\n"
    "                    2 Bar display\n"
    "                    3 Program-process display\n"
    "\n"
    "For more detailed help or program updates, visit the Dubsort homepage:\n"
    "  https://dubsort.example.org/\n"
    "  https://dubsort.example.net/mirror/\n";

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A temporary file that is removed again.
class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/dubsort-cmdline-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs the binary with `arguments`, standard input from `stdin_path`, and
// standard output and error into files (or standard output into
// `stdout_path`); a run that outlives its deadline is
// killed and reported as a failure, so no test can hang.
Outcome RunDubsort(const std::vector<std::string>& arguments, const std::string& stdin_path = "/dev/null",
                   const std::string& stdout_path = {}) {
  Outcome outcome;
  const char* binary = std::getenv("DUBSORT_BINARY");
  if (binary == nullptr) {
    ADD_FAILURE() << "DUBSORT_BINARY is not set";
    return outcome;
  }
  TempFile out, err;
  const std::string& out_path = stdout_path.empty() ? out.path() : stdout_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.path().c_str(), O_WRONLY | O_TRUNC, 0);
  std::vector<std::string> args = {binary};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << binary;
    return outcome;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wait_status, 0);
      ADD_FAILURE() << "dubsort did not end within 20 seconds";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  // A device given as standard output (/dev/full reads as endless zeros) is
  // not read back.
  if (stdout_path.empty()) outcome.out = ReadWhole(out_path);
  outcome.err = ReadWhole(err.path());
  return outcome;
}

TEST(LinuxOptions, HelpWritesTheHelpTextAndExitsZero) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"/T:30", "--help"}, {"--help", "--version"}, {"/?", "-h"}}) {
    SCOPED_TRACE(arguments.front() + " ...");
    const Outcome run = RunDubsort(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHelpText);
    EXPECT_EQ(run.err, "");
  }
}

TEST(LinuxOptions, VersionWritesTheNameAndVersionAndExitsZero) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--version"}, {"/D:E", "--version", "--help"}}) {
    SCOPED_TRACE(arguments.front() + " ...");
    const Outcome run = RunDubsort(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "dubsort 0.9\n");
    EXPECT_EQ(run.err, "");
  }
}

// The help text goes out through stdio; a write that fails must not exit 0.
TEST(LinuxOptions, HelpThatCannotBeWrittenExitsOne) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Outcome run = RunDubsort({option}, "/dev/null", "/dev/full");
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
    const Outcome run = RunDubsort(arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kHelpText);
  }
}

TEST(DosOptions, DriveZeroAndTapeLengthAskNothingAndGoStraightToTheEntryScreen) {
  const Outcome run = RunDubsort({"/D:0", "/T:30", "/P:1"});
  EXPECT_EQ(run.status, 1) << "the entry screen waits for a line, and the input has ended";
  EXPECT_EQ(run.out.find("Your CD drive letter?"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Tape length per side"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.starts_with("Please input minutes:seconds for each track, seperated by a colon.\n"))
      << run.out;
  EXPECT_TRUE(run.out.ends_with("Input past end of file\n")) << run.out;
}

TEST(DosOptions, OptionsAreReadFromTheArgumentsJoinedWithBlanks) {
  const std::string drive_question =
      "Dubsort - audio CD to cassette tape dubbing        v0.9\n"
      "(c) The Dubsort authors\n"
      "\n"
      "\n"
      "Your CD drive letter?\n"
      "Input past end of file\n";
  // "/t:4" and "5" join into "/t:4 5", which reads 45: only the drive is asked.
  Outcome run = RunDubsort({"/t:4", "5"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, drive_question);
  // "/" and "?" join into "/ ?", which is no option: the run goes on as usual.
  run = RunDubsort({"/t:30", "/", "?"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, drive_question);
}

}  // namespace
