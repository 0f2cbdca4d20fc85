// Where --plan writes, in batch runs of the real binary: each kind of
// target, made at test time, and what it is afterwards; the files the run
// reads refused under any name; the limits and signals that meet the plan's
// temporary file; hostile names in the messages. Regression: every row here
// once replaced, destroyed or left behind a file.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "acquire/host_fixtures.h"
#include "batch_run.h"
#include "seccomp.h"
#include "slow_calls.h"
#include "support/fifo_reader.h"

#ifdef DUBSORT_TEST_AUDIO
#include "acquire/audio_fixtures.h"
#endif

namespace dubsort::e2e {
namespace {

namespace fs = std::filesystem;
using testing::FileNames;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::TrackBytes;
using testing::WriteFile;

// `text` with the folder's path written as "@".
std::string Shown(std::string text, const TempFolder& folder) {
  const std::string path = folder.path().string();
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path)) {
    text.replace(at, path.size(), "@");
  }
  return text;
}

// One typed track of 4:05 on a 10-minute side: it fits, and the plan is kept.
const std::string kRun = "0\r10\r4:05\r\r\r";
const std::string kPlan =
    "Tape plan, 10:00 per side\n"
    "\n"
    "SIDE ONE\n"
    " 1   4:05\n"
    "Total running time 4:05, 5:54 left\n"
    "\n"
    "SIDE TWO\n"
    "(no tracks)\n"
    "Total running time 0:00, 10:00 left\n";

// A target made in `folder`, the FILE given for it, and what must hold after
// a run with it.
struct TargetCase {
  const char* what;
  std::function<std::string(const TempFolder& folder)> make;
  int status;
  std::string err;  // the folder's path as "@"
  std::function<void(const TempFolder& folder, const RunResult& run)> check;
};

TEST(PlanTarget, EachKindOfTargetIsWhatItWasAfterwards) {
  const std::string screen = RunBatch(kRun).out;
  const std::string long_name(250, 'p');
  const TargetCase cases[] = {
      {"a FIFO, written in place",
       [](const TempFolder& f) {
         mkfifo((f / "fifo").c_str(), 0600);
         return f / "fifo";
       },
       0, "", [](const TempFolder& f, const RunResult&) { EXPECT_TRUE(fs::is_fifo(f / "fifo")); }},
      {"a symbolic link to a device, written in place",
       [](const TempFolder& f) {
         fs::create_symlink("/dev/null", f / "null");
         return f / "null";
       },
       0, "",
       [](const TempFolder& f, const RunResult&) {
         EXPECT_TRUE(fs::is_symlink(f / "null"));
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
       }},
      {"a symbolic link to standard output, written after the screen",
       [](const TempFolder& f) {
         fs::create_symlink("/proc/self/fd/1", f / "out");
         return f / "out";
       },
       0, "",
       [&](const TempFolder& f, const RunResult& run) {
         EXPECT_TRUE(fs::is_symlink(f / "out"));
         EXPECT_EQ(run.out, screen + kPlan);
       }},
      {"a symbolic link to a file stays a link",
       [](const TempFolder& f) {
         WriteFile(f / "real.txt", "old\n");
         fs::create_symlink("real.txt", f / "link.txt");
         return f / "link.txt";
       },
       0, "",
       [](const TempFolder& f, const RunResult&) {
         EXPECT_TRUE(fs::is_symlink(f / "link.txt"));
         EXPECT_EQ(ReadWholeFile(f / "real.txt"), kPlan);
       }},
      {"a setuid file loses its setuid bit",
       [](const TempFolder& f) {
         WriteFile(f / "side.txt", "old\n");
         chmod((f / "side.txt").c_str(), 04755);
         return f / "side.txt";
       },
       0, "",
       [](const TempFolder& f, const RunResult&) {
         struct stat info {};
         ASSERT_EQ(stat((f / "side.txt").c_str(), &info), 0);
         EXPECT_EQ(info.st_mode & 07777, 0755u);
         EXPECT_EQ(ReadWholeFile(f / "side.txt"), kPlan);
       }},
      {"a name of 250 characters", [&](const TempFolder& f) { return f / long_name; }, 0, "",
       [&](const TempFolder& f, const RunResult&) {
         EXPECT_EQ(ReadWholeFile(f / long_name), kPlan);
         EXPECT_EQ(FileNames(f.path()), std::set<std::string>{long_name});
       }},
      {"a name ending in a slash is a folder",
       [](const TempFolder& f) {
         fs::create_directory(f / "adir");
         WriteFile(f / "adir/kept", "kept\n");
         return f / "adir/";
       },
       1, "dubsort: cannot write the plan to '@/adir/': Is a directory\n",
       [](const TempFolder& f, const RunResult&) {
         EXPECT_EQ(FileNames(f.path() / "adir"), std::set<std::string>{"kept"});
       }},
      {"a hostile name is written without its controls",
       [](const TempFolder& f) { return f / "gone\xE2\x80\xAE" "txt.exe/side\x1b[2J.txt"; }, 1,
       "dubsort: cannot write the plan to '@/gone?txt.exe/side?[2J.txt': No such file or directory\n",
       [](const TempFolder& f, const RunResult&) { EXPECT_TRUE(fs::is_empty(f.path())); }},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string file = c.make(folder);
    // A FIFO itself, not one a link leads to: standard output may be one.
    std::future<std::string> reader;
    if (fs::is_fifo(fs::symlink_status(file))) {
      reader = std::async(std::launch::async, [file] { return testing::ReadFifo(file); });
    }
    const RunResult run = RunBatch(kRun, {.arguments = {"--plan", file}});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Shown(run.err, folder), c.err);
    if (reader.valid()) {
      EXPECT_EQ(reader.get(), kPlan);
    }
    c.check(folder, run);
  }
}

// As root, in a mount namespace of this test process's own, a device node
// can be made on a file system that lets it be opened (tmpfs without nodev).
TEST(PlanTarget, ACharacterDeviceStaysADevice) {
  if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no private mount namespace here: " << std::strerror(errno);
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  TempFolder folder;
  const std::string dev = folder / "dev";
  fs::create_directory(dev);
  ASSERT_EQ(mount("tmpfs", dev.c_str(), "tmpfs", 0, "mode=0755"), 0) << std::strerror(errno);
  const std::string node = dev + "/null";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    const int error = errno;
    umount2(dev.c_str(), MNT_DETACH);
    GTEST_SKIP() << "cannot make a device node here: " << std::strerror(error);
  }
  chmod(node.c_str(), 0666);
  const RunResult run = RunBatch(kRun, {.arguments = {"--plan", node}});
  struct stat info {};
  ASSERT_EQ(stat(node.c_str(), &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_EQ(info.st_rdev, makedev(1, 3));
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileNames(dev), std::set<std::string>{"null"});
  umount2(dev.c_str(), MNT_DETACH);
}

// ---- The files the run reads ----

// A source made in `folder`, mapped as drive D or named on the command
// line, and the FILE that names one of the files it reads.
struct ReadCase {
  const char* what;
  std::function<std::string(const TempFolder& folder)> make;  // the source's place
  std::string file;                                            // from the folder
  std::string words;
  bool on_the_command_line = false;
};

TEST(PlanTarget, TheFilesTheRunReadsAreRefusedUnderAnyName) {
  const auto playlist = [](const TempFolder& f) {
    WriteFile(f / "mix.m3u", "#EXTM3U\n#EXTINF:245,Song\nmissing.wav\n");
    fs::create_directory(f / "x");
    fs::create_hard_link(f / "mix.m3u", f / "other.m3u");
    return f / "mix.m3u";
  };
  const auto cue_sheet = [](const TempFolder& f) {
    WriteFile(f / "album.cue", "FILE \"album.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    WriteFile(f / "album.bin", "");
    fs::resize_file(f / "album.bin", 185 * 75 * 2352);
    return f / "album.cue";
  };
#ifdef DUBSORT_TEST_AUDIO
  const auto audio_files = [](const TempFolder& f) {
    fs::create_directory(f / "music");
    testing::WriteSound(f / "music/tone.wav", testing::kWav, 8000, 8000, "Tone");
    return f / "music";
  };
#endif
  const auto track_files = [](const TempFolder& f) {
    fs::create_directory(f / "disc");
    WriteFile(f / "disc/TRACK01.CDA", TrackBytes(3, 0, 0));
    return f / "disc";
  };
  const ReadCase cases[] = {
      {"the playlist", playlist, "mix.m3u", "the M3U playlist being read"},
      {"the playlist by a hard link", playlist, "other.m3u", "the M3U playlist being read"},
      {"the playlist through another folder", playlist, "x/../mix.m3u", "the M3U playlist being read"},
      {"the cue sheet", cue_sheet, "album.cue", "the cue sheet being read"},
      {"the cue sheet's binary file", cue_sheet, "album.bin", "the disc image being read"},
      {"a track file", track_files, "disc/TRACK01.CDA", "a track file being read"},
#ifdef DUBSORT_TEST_AUDIO
      {"an audio file", audio_files, "music/tone.wav", "an audio file being read"},
      {"an audio file of a source named on the command line", audio_files, "music/tone.wav",
       "an audio file being read", true},
#endif
      {"a playlist named on the command line", playlist, "x/../mix.m3u", "the M3U playlist being read", true},
      {"a cue sheet's file named on the command line", cue_sheet, "album.bin", "the disc image being read", true},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string place = c.make(folder);
    const std::string file = folder / c.file;
    const std::string before = ReadWholeFile(file);
    const RunResult run = c.on_the_command_line
                              ? RunBatch("\r", {.arguments = {"--tape", "10", place, "--plan", file}})
                              : RunBatch("D\r10\r\r", {.arguments = {"--plan", file}, .env = {{"DUBSORT_DRIVE_D", place}}});
    EXPECT_NE(run.out.find("All tracks will fit on SIDE ONE."), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1);
    // After what the reading had to say (a playlist's stand-in length).
    const std::string err = Shown(run.err, folder);
    EXPECT_TRUE(err.ends_with("\ndubsort: --plan @/" + c.file + ": that is " + c.words + "\n") ||
                err == "dubsort: --plan @/" + c.file + ": that is " + c.words + "\n")
        << err;
    EXPECT_EQ(ReadWholeFile(file), before);
  }
}

// ---- Limits and signals ----

// In the child: a file may not grow at all, and SIGXFSZ has its default
// action, ending the process.
bool NoFileMayGrow() {
  const rlimit limit{0, 0};
  return signal(SIGXFSZ, SIG_DFL) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST(PlanTarget, AFileSizeLimitIsAnOrdinaryWriteError) {
  TempFolder folder;
  WriteFile(folder / "side.txt", "kept\n");
  const RunResult run = RunBatch(kRun, {.arguments = {"--plan", folder / "side.txt"}, .before_exec = NoFileMayGrow});
  ASSERT_NE(run.status, kBeforeExecFailed) << "cannot limit the file size";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Shown(run.err, folder), "dubsort: cannot write the plan to '@/side.txt': File too large\n");
  EXPECT_EQ(ReadWholeFile(folder / "side.txt"), "kept\n");
  EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.txt"}) << "a temporary file was left";
}

// The plan's fsync held (shim/slow_calls.cpp) while SIGTERM or SIGHUP ends
// the run: the file that was there stays, and nothing else is left, on a
// file system with O_TMPFILE and on one without.
TEST(PlanTarget, AnEndingSignalDuringTheFsyncLeavesNoTemporaryFile) {
  struct SignalCase {
    const char* what;
    int sig;
    bool tmpfile;
  };
  const SignalCase cases[] = {
      {"SIGTERM", SIGTERM, true},
      {"SIGHUP", SIGHUP, true},
      {"SIGTERM without O_TMPFILE", SIGTERM, false},
      {"SIGHUP without O_TMPFILE", SIGHUP, false},
  };
  constexpr unsigned kTmpfile = O_TMPFILE & ~static_cast<unsigned>(O_DIRECTORY);
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder, shim;
    WriteFile(folder / "side.txt", "kept\n");
    ChildProcess dubsort = StartBatch(
        {.arguments = {"--plan", folder / "side.txt"},
         .env = WithSlowCalls({{"DUBSORT_SHIM_STALL_FSYNC", "1"}}, shim / "ready"),
         .before_exec = [&] { return c.tmpfile || FailOpenatWithFlags(kTmpfile, kTmpfile, EOPNOTSUPP); }});
    ASSERT_TRUE(dubsort.Write(kRun));
    const pid_t held = HeldProcess(shim / "ready");
    ASSERT_EQ(held, dubsort.pid()) << "the plan's fsync was never reached";
    kill(held, c.sig);
    const RunResult run = FinishBatch(dubsort);
    if (run.status == kBeforeExecFailed) GTEST_SKIP() << "seccomp filters cannot be installed here";
    EXPECT_EQ(run.status, 128 + c.sig);
    EXPECT_EQ(ReadWholeFile(folder / "side.txt"), "kept\n");
    EXPECT_EQ(FileNames(folder.path()), std::set<std::string>{"side.txt"}) << "a temporary file was left";
  }
}

// ---- Standard output ----

bool StandardOutputTo(const char* path) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  return fd >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
}

TEST(PlanTarget, AFailedWriteOfTheFinalScreenIsOneMessageAndStatusOne) {
  struct OutputCase {
    const char* what;
    std::vector<std::string> arguments;
    std::function<bool()> output;
    std::string err;
  };
  const OutputCase cases[] = {
      {"a full disk", {}, [] { return StandardOutputTo("/dev/full"); },
       "dubsort: cannot write the screen to standard output: No space left on device\n"},
      {"a full disk, and the plan to standard output too", {"--plan", "-"},
       [] { return StandardOutputTo("/dev/full"); },
       "dubsort: cannot write the screen to standard output: No space left on device\n"},
      {"standard output closed", {}, [] { return close(STDOUT_FILENO) == 0; },
       "dubsort: cannot write the screen to standard output: Bad file descriptor\n"},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = RunBatch(kRun, {.arguments = c.arguments, .before_exec = c.output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace dubsort::e2e
