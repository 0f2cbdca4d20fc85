// The read-failure report of the real binary in batch runs, with the host
// failures made to happen for real: a letter that names no drive, a folder
// without track files, a track file leased by another program. The device
// errors (no disc, I/O error, ...) cannot be had without a broken drive, so
// for those the kernel itself is told, through a seccomp filter installed
// in the child before it starts dubsort, to fail the track file's open with
// that errno; everything after the system call is the product's own path.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The child could not install the seccomp filter.
constexpr int kNoSeccomp = 125;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "dubsort-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string TrackBytes(int minutes, int seconds, int frames) {
  std::string bytes(44, '\0');
  bytes.replace(0, 4, "RIFF");
  bytes.replace(8, 8, "CDDAfmt ");
  bytes[40] = static_cast<char>(frames);
  bytes[41] = static_cast<char>(seconds);
  bytes[42] = static_cast<char>(minutes);
  return bytes;
}

// Makes openat fail with `error` when its flags are those of a track file's
// open (read-only, non-blocking, no controlling terminal): nothing else the
// program or the loader opens uses that combination.
bool InstallOpenFailure(int error) {
  const unsigned track_flags = O_NONBLOCK | O_NOCTTY;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 7),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, track_flags | O_DIRECTORY),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, track_flags, 0, 2),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

struct Outcome {
  int status = -1;
  std::string screen;
};

// Runs the binary in batch mode: `keys` on standard input, the final screen
// from standard output, and an environment of only PATH, the sanitizers'
// settings and `variables`, so that no drive mapping of the caller leaks
// in. A run past its deadline is killed and reported.
Outcome RunBatch(const std::string& keys, const std::vector<std::string>& variables,
                 std::optional<int> open_error = std::nullopt) {
  Outcome outcome;
  const char* binary = std::getenv("DUBSORT_BINARY");
  if (binary == nullptr) {
    ADD_FAILURE() << "DUBSORT_BINARY is not set";
    return outcome;
  }
  TempFolder io;
  WriteFile(io / "keys", keys);
  const std::string keys_path = io / "keys", screen_path = io / "screen";

  std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = binary;
  char* argv[] = {program.data(), nullptr};

  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return outcome;
  }
  if (pid == 0) {
    const int in = open(keys_path.c_str(), O_RDONLY);
    const int out = open(screen_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    if (open_error && !InstallOpenFailure(*open_error)) _exit(kNoSeccomp);
    execve(binary, argv, envp.data());
    _exit(127);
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
  outcome.screen = ReadWhole(screen_path);
  return outcome;
}

// The drive question answered with `drive`, the tape length 30, and "n" to
// the report's question, which ends the run there.
const std::string kAnswers = "\r30\rn";

constexpr const char* kQuestion = " could not be read. Enter tracks manually (Y/N)?\n";

TEST(ReadFailureBatchRun, ALetterThatNamesNoDrive) {
  TempFolder disc;
  const Outcome run = RunBatch("q" + kAnswers, {"DUBSORT_DRIVE_D=" + disc.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 76 - Invalid drive specification. Drive Q not found.\n"
            "\n"
            "CD-ROM drive Q" + std::string(kQuestion));
}

TEST(ReadFailureBatchRun, AMappedFolderThatDoesNotExist) {
  TempFolder place;
  const Outcome run = RunBatch("D" + kAnswers, {"DUBSORT_DRIVE_D=" + (place / "gone")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 76 - Invalid drive specification. Drive D not found.\n"
            "\n"
            "CD-ROM drive D" + std::string(kQuestion));
}

TEST(ReadFailureBatchRun, AFolderWithoutTrackFilesIsADataDisc) {
  TempFolder disc;
  WriteFile(disc / "README.TXT", "not a track file");
  const Outcome run = RunBatch("e" + kAnswers, {"DUBSORT_DRIVE_E=" + disc.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.screen,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 75 - Cannot read from this device. It may contain an ECD or dat\n"
            "a CD\n"
            "\n"
            "CD-ROM drive E" + std::string(kQuestion));
  EXPECT_EQ(std::distance(fs::directory_iterator(disc.path()), fs::directory_iterator{}), 1)
      << "nothing is created on the drive";
}

// A write lease held by this process: the binary's non-blocking open fails
// at once with EWOULDBLOCK, the file being in use by another program.
TEST(ReadFailureBatchRun, ATrackFileLockedByAnotherProgram) {
  TempFolder disc;
  const std::string track = disc / "TRACK01.CDA";
  WriteFile(track, TrackBytes(3, 0, 0));
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;  // breaking the lease signals its holder
  sigaction(SIGIO, &ignore, &previous);
  const int holder = open(track.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  if (fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
    const int error = errno;
    close(holder);
    sigaction(SIGIO, &previous, nullptr);
    GTEST_SKIP() << "this file system gives no leases: " << std::strerror(error);
  }
  const Outcome run = RunBatch("D" + kAnswers, {"DUBSORT_DRIVE_D=" + disc.path()});
  fcntl(holder, F_SETLEASE, F_UNLCK);
  close(holder);
  sigaction(SIGIO, &previous, nullptr);

  EXPECT_EQ(run.status, 0);
  // No explanation for 70: the number's line is only ended, with no blank
  // line after it.
  EXPECT_EQ(run.screen,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 70\n"
            "CD-ROM drive D" + std::string(kQuestion));
}

TEST(ReadFailureBatchRun, DeviceErrorsOfTheTrackFilesOpen) {
  struct Case {
    const char* what;
    int error;
    const char* report;  // the lines between "Accessing CD-ROM..." and the question
  };
  const Case cases[] = {
      {"no disc in the drive", ENOMEDIUM, "\nSystem responded 71 - Drive not ready.\n\n"},
      {"an I/O error", EIO,
       "\nSystem responded 57 - Device I/O error (this program cannot read CDA track info\n"
       "in MS-DOS mode)\n\n"},
      {"a medium of unknown kind", EMEDIUMTYPE, "\nSystem responded 72\n"},
      {"a unit that is gone", ENXIO, "\nSystem responded 68\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder disc;
    WriteFile(disc / "TRACK01.CDA", TrackBytes(3, 0, 0));
    const Outcome run = RunBatch("D" + kAnswers, {"DUBSORT_DRIVE_D=" + disc.path()}, c.error);
    if (run.status == kNoSeccomp) GTEST_SKIP() << "seccomp filters cannot be installed here";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen, "Accessing CD-ROM...\n" + std::string(c.report) + "CD-ROM drive D" + kQuestion);
  }
}

// The filter above must hit the track file's open and nothing else: with
// an errno injected for it, a good disc still starts normally up to there.
TEST(ReadFailureBatchRun, TheInjectedFailureHitsOnlyTheTrackFile) {
  TempFolder disc;
  const Outcome run = RunBatch("D" + kAnswers, {"DUBSORT_DRIVE_D=" + disc.path()}, EIO);
  if (run.status == kNoSeccomp) GTEST_SKIP() << "seccomp filters cannot be installed here";
  // An empty folder: no track file is ever opened, so the code is 75.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("System responded 75 "), std::string::npos) << run.screen;
}

// Not a failure: the demo disc, mapped as drive D, read up to its end and
// shown on the selection screen (left with ESC).
TEST(DemoDiscBatchRun, AnsweredDAndATapeLengthListsItsTracks) {
  const fs::path root = DUBSORT_SOURCE_DIR;
  const Outcome run = RunBatch("D\r30\r\x1b", {"DUBSORT_DRIVE_D=" + (root / "examples" / "demo-disc").string()});
  EXPECT_EQ(run.status, 0);
  const char* rows[] = {"Track  1    3:42   Y", "Track  2    4:17   Y", "Track  3    5:03   Y", "Track  4    3:28   Y",
                        "Track  5    6:12   Y", "Track  6    2:55   Y", "Track  7    4:41   Y", "Track  8    3:59   Y",
                        "Track  9    5:26   Y", "Track 10    4:08   Y", "Track 11    3:14   Y", "Track 12    7:35   Y"};
  for (const char* row : rows) EXPECT_NE(run.screen.find(row), std::string::npos) << row << "\n" << run.screen;
  EXPECT_EQ(run.screen.find("Track 13"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("System responded"), std::string::npos) << run.screen;
}

}  // namespace
