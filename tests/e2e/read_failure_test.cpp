// The read-failure report of the real binary in batch runs, with the host
// failures made to happen for real: a letter that names no drive, a folder
// without track files, a track file leased by another program. The device
// errors (no disc, I/O error, ...) cannot be had without a broken drive, so
// for those the kernel itself is told, through a seccomp filter installed
// in the child before it starts dubsort, to fail the track file's open with
// that errno; everything after the system call is the product's own path.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "acquire/host_fixtures.h"
#include "acquire/nrg_fixtures.h"
#include "acquire/places/disc_reader.h"
#include "batch_run.h"
#include "seccomp.h"

namespace dubsort::e2e {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::TrackBytes;
using testing::WriteFile;

// The child could not install the seccomp filter.
constexpr int kNoSeccomp = kBeforeExecFailed;

// Makes openat fail with `error` when its flags are those of a track file's
// open (read-only, non-blocking, no controlling terminal): nothing else the
// program or the loader opens uses that combination.
bool InstallOpenFailure(int error) {
  const unsigned track_flags = O_NONBLOCK | O_NOCTTY;
  return FailOpenatWithFlags(track_flags | O_DIRECTORY, track_flags, error);
}

// The drive question answered with `drive`, the tape length 30, and "n" to
// the report's question, which ends the run there.
const std::string kAnswers = "\r30\rn";

constexpr const char* kQuestion = " could not be read. Enter tracks manually (Y/N)?\n";

TEST(ReadFailureBatchRun, ALetterThatNamesNoDrive) {
  TempFolder disc;
  const RunResult run = RunBatch("q" + kAnswers, {.env = {{"DUBSORT_DRIVE_D", disc.path()}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 76 - Invalid drive specification. Drive Q not found.\n"
            "\n"
            "CD-ROM drive Q" + std::string(kQuestion));
}

TEST(ReadFailureBatchRun, AMappedFolderThatDoesNotExist) {
  TempFolder place;
  const RunResult run = RunBatch("D" + kAnswers, {.env = {{"DUBSORT_DRIVE_D", place / "gone"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 76 - Invalid drive specification. Drive D not found.\n"
            "\n"
            "CD-ROM drive D" + std::string(kQuestion));
}

TEST(ReadFailureBatchRun, AFolderWithoutTrackFilesIsADataDisc) {
  TempFolder disc;
  WriteFile(disc / "README.TXT", "not a track file");
  const RunResult run = RunBatch("e" + kAnswers, {.env = {{"DUBSORT_DRIVE_E", disc.path()}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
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
  const RunResult run = RunBatch("D" + kAnswers, {.env = {{"DUBSORT_DRIVE_D", disc.path()}}});
  fcntl(holder, F_SETLEASE, F_UNLCK);
  close(holder);
  sigaction(SIGIO, &previous, nullptr);

  EXPECT_EQ(run.status, 0);
  // No explanation for 70: the number's line is only ended, with no blank
  // line after it.
  EXPECT_EQ(run.out,
            "Accessing CD-ROM...\n"
            "\n"
            "System responded 70\n"
            "CD-ROM drive D" + std::string(kQuestion));
}

const std::string kIoError =
    "\nSystem responded 57 - Device I/O error (this program cannot read CDA track info\n"
    "in MS-DOS mode)\n\n";

// The machine's own failures (out of descriptors or memory, an I/O error)
// are the I/O error's report on the screen and their own line on standard
// error, never a missing track file.
TEST(ReadFailureBatchRun, DeviceErrorsOfTheTrackFilesOpen) {
  struct Case {
    const char* what;
    int error;
    std::string report;  // the lines between "Accessing CD-ROM..." and the question
    std::string err;     // standard error
  };
  const Case cases[] = {
      {"no disc in the drive", ENOMEDIUM, "\nSystem responded 71 - Drive not ready.\n\n", ""},
      {"an I/O error", EIO, kIoError, "dubsort: cannot read: input/output error\n"},
      {"a medium of unknown kind", EMEDIUMTYPE, "\nSystem responded 72\n", ""},
      {"a unit that is gone", ENXIO, "\nSystem responded 68\n", ""},
      {"too many open files", EMFILE, kIoError, "dubsort: cannot read: too many open files\n"},
      {"too many in the system", ENFILE, kIoError, "dubsort: cannot read: too many open files in the system\n"},
      {"out of memory", ENOMEM, kIoError, "dubsort: cannot read: out of memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder disc;
    WriteFile(disc / "TRACK01.CDA", TrackBytes(3, 0, 0));
    const RunResult run = RunBatch("D" + kAnswers, {.env = {{"DUBSORT_DRIVE_D", disc.path()}},
                                                    .before_exec = [&] { return InstallOpenFailure(c.error); }});
    if (run.status == kNoSeccomp) GTEST_SKIP() << "seccomp filters cannot be installed here";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Accessing CD-ROM...\n" + c.report + "CD-ROM drive D" + kQuestion);
    EXPECT_EQ(run.err, c.err);
  }
}

// ulimit -n 4: the program itself starts (standard input, output and
// error, the libraries loaded), but a source that needs two descriptors at
// once cannot be read. Regression: that was a bad image (72) or no track
// file (75).
TEST(ReadFailureBatchRun, RunningOutOfFileDescriptorsIsNamed) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizers need descriptors of their own (a pipe for each check of an object's type)";
  }
  struct SourceCase {
    const char* what;
    std::function<std::string(const TempFolder& folder)> make;  // the drive's place, or "" to skip
  };
  const SourceCase cases[] = {
      {"a folder of track files (the folder, then its file)",
       [](const TempFolder& f) {
         WriteFile(f / "TRACK01.CDA", TrackBytes(3, 0, 0));
         return f.path().string();
       }},
      {"a Nero image (the pipe from the child that reads it)",
       [](const TempFolder& f) {
         WriteFile(f / "disc.nrg", testing::AudioNrg({0, 750}, 1500));
         return HostReadsDiscs() ? f / "disc.nrg" : "";
       }},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string place = c.make(folder);
    if (place.empty()) continue;
    // Only the standard streams: nothing the test runner left open counts.
    const auto four_descriptors = [] {
      const rlimit limit{4, 4};
      return close_range(3, ~0U, 0) == 0 && setrlimit(RLIMIT_NOFILE, &limit) == 0;
    };
    const RunResult run =
        RunBatch("D" + kAnswers, {.env = {{"DUBSORT_DRIVE_D", place}}, .before_exec = four_descriptors});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Accessing CD-ROM...\n" + kIoError + "CD-ROM drive D" + kQuestion);
    EXPECT_EQ(run.err, "dubsort: cannot read: too many open files\n");
    // Named on the command line, the source refuses the run before the screen.
    const RunResult named = RunBatch("", {.arguments = {"--tape", "10", place}, .before_exec = four_descriptors});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.err, "dubsort: " + place + ": cannot read: too many open files\n");
  }
}

// The filter above must hit the track file's open and nothing else: with
// an errno injected for it, a good disc still starts normally up to there.
TEST(ReadFailureBatchRun, TheInjectedFailureHitsOnlyTheTrackFile) {
  TempFolder disc;
  const RunResult run = RunBatch("D" + kAnswers, {.env = {{"DUBSORT_DRIVE_D", disc.path()}},
                                                  .before_exec = [] { return InstallOpenFailure(EIO); }});
  if (run.status == kNoSeccomp) GTEST_SKIP() << "seccomp filters cannot be installed here";
  // An empty folder: no track file is ever opened, so the code is 75.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("System responded 75 "), std::string::npos) << run.out;
}

// Not a failure: the demo disc, mapped as drive D, read up to its end and
// shown on the selection screen (left with ESC).
TEST(DemoDiscBatchRun, AnsweredDAndATapeLengthListsItsTracks) {
  const fs::path root = DUBSORT_SOURCE_DIR;
  const RunResult run = RunBatch("D\r30\r\x1b", {.env = {{"DUBSORT_DRIVE_D", root / "examples" / "demo-disc"}}});
  EXPECT_EQ(run.status, 0);
  const char* rows[] = {"Track  1    3:42   Y", "Track  2    4:17   Y", "Track  3    5:03   Y", "Track  4    3:28   Y",
                        "Track  5    6:12   Y", "Track  6    2:55   Y", "Track  7    4:41   Y", "Track  8    3:59   Y",
                        "Track  9    5:26   Y", "Track 10    4:08   Y", "Track 11    3:14   Y", "Track 12    7:35   Y"};
  for (const char* row : rows) EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
  EXPECT_EQ(run.out.find("Track 13"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("System responded"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace dubsort::e2e
