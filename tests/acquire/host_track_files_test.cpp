/*
 * Checks how DOS-style track file names on mapped drives turn into reads on the host, down to the
 * failure number the reader ends with. The first tests call the pieces alone: the path parser, the
 * errno mapping and the drive map built from environment variables. The later ones mostly build a
 * temporary folder, map drive D to it and run the whole reader through HostRun. A run over a
 * folder ends with 75 at the first track that cannot be had, so 75 is also the normal end of a
 * good disc, and the track count in the program's state tells how far it got. 76 stands for a
 * drive or path that is not there, 68 for a place that is no usable unit, and 70 for a file in
 * use.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/disc_table.h"
#include "acquire/places/disc_reader.h"
#include "acquire/places/host_errors.h"
#include "acquire/places/host_track_files.h"
#include "support/test_program.h"
#include "support/unprivileged.h"
#include "host_fixtures.h"

namespace dubsort::testing {
namespace {

namespace fs = std::filesystem;

// Names only, in a set, so two listings compare equal whatever order the directory iterator gives.
// A file whose contents changed would not show here.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// ---- DOS paths ----

TEST(ParseDosPath, SplitsDriveAndRootFolderName) {
  // `drive` counts from 0 for A, so D is 3 and Z is 25. In the failing rows `drive` and `name` are
  // only fillers, as they are compared only when the code is 0. The NUL case passes its length of
  // 13 because a plain literal would stop at the NUL and leave "D:\TRACK", an acceptable name.
  struct Case {
    std::string path;
    int code;
    int drive;
    const char* name;
  };
  const Case cases[] = {
      {"D:\\TRACK01.CDA", 0, 3, "TRACK01.CDA"},
      {"d:\\track01.cda", 0, 3, "track01.cda"},  // the letter in any case; the name as given
      {"A:\\X", 0, 0, "X"},
      {"Z:\\TRACK99.CDA", 0, 25, "TRACK99.CDA"},
      {"E:TRACK01.CDA", 0, 4, "TRACK01.CDA"},  // no backslash: the root is the current folder
      // Not a drive letter and a colon: no such drive.
      {":\\TRACK01.CDA", 76, 0, ""},
      {"1:\\TRACK01.CDA", 76, 0, ""},
      {"0:\\TRACK01.CDA", 76, 0, ""},
      {"\x8E:\\TRACK01.CDA", 76, 0, ""},  // code page 437 letter, not ASCII
      {"DD:\\TRACK01.CDA", 76, 0, ""},
      {"D", 76, 0, ""},
      {"", 76, 0, ""},
      // Into a folder below the root, where no track file ever is.
      {"D:\\SUB\\TRACK01.CDA", 76, 0, ""},
      {"D:\\..\\TRACK01.CDA", 76, 0, ""},
      {"D:\\\\TRACK01.CDA", 76, 0, ""},
      // Not a file's name.
      {"D:\\", 75, 0, ""},
      {"D:", 75, 0, ""},
      {"D:\\.", 75, 0, ""},
      {"D:\\..", 75, 0, ""},
      {"D:\\../../etc/passwd", 75, 0, ""},
      {"D:\\a/b", 75, 0, ""},
      {std::string("D:\\TRACK\0.CDA", 13), 75, 0, ""},
  };
  // The two failure codes split the work: 76 when the drive or a folder on the way is wrong, 75
  // when the last part cannot be a file's name. A slash does not separate folders here, so "a/b"
  // is a bad name (75), while "SUB\TRACK01.CDA" is a path into a folder (76).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DosPath parsed;
    EXPECT_EQ(ParseDosPath(c.path, parsed), c.code);
    if (c.code == 0) {
      EXPECT_EQ(parsed.drive, c.drive);
      EXPECT_EQ(parsed.name, c.name);
    }
  }
}

// ---- Host errors ----

TEST(CodeForHostError, MapsErrnoToFailureNumbers) {
  // The key is the errno value, and a std::map silently drops the second of two equal keys. Adding
  // a name that is an alias of one already listed would therefore test nothing new.
  const std::map<int, int> cases = {
      {ENOMEDIUM, 71}, {EMEDIUMTYPE, 72}, {ENXIO, 68},  {ENODEV, 68}, {EWOULDBLOCK, 70}, {ETXTBSY, 70},
      {EBUSY, 70},     {EREMOTEIO, 57},   {EUCLEAN, 57}, {EBADMSG, 57}, {ENOENT, 75},      {EACCES, 75},
      {EPERM, 75},     {ELOOP, 75},       {EISDIR, 75},  {EINVAL, 75},
  };
  for (const auto& [error, code] : cases) {
    SCOPED_TRACE(std::strerror(error));
    EXPECT_EQ(CodeForHostError(error), code);
  }
}

// Running out of descriptors or memory, or an I/O error, is the machine's
// failure, never the file's: thrown with the number of an I/O error and
// the line the user gets, wherever in a reader it happens.
TEST(CodeForHostError, TheMachinesOwnFailuresAreThrownWithTheirLine) {
  // 57 is reached in two ways: EREMOTEIO, EUCLEAN and EBADMSG return it as the file's code, while
  // these four leave by exception and carry it inside the refusal.
  const std::map<int, std::string> cases = {
      {EMFILE, "cannot read: too many open files"},
      {ENFILE, "cannot read: too many open files in the system"},
      {ENOMEM, "cannot read: out of memory"},
      {EIO, "cannot read: input/output error"},
  };
  for (const auto& [error, line] : cases) {
    SCOPED_TRACE(std::strerror(error));
    try {
      CodeForHostError(error);
      // Reached only when the call returned. The failure is not fatal, so the remaining errno
      // values are still tried.
      ADD_FAILURE() << "not thrown";
    } catch (const HostFailure& failure) {
      EXPECT_EQ(failure.refusal.code, 57);
      EXPECT_EQ(failure.refusal.text, line);
    }
    // The mapping for an error on the mapped place itself has to throw for the same values, so
    // that a shortage of descriptors is not reported as a missing drive.
    EXPECT_THROW(PlaceErrorCode(error), HostFailure);
  }
  // The counterpart: errors that belong to the file, such as a missing or forbidden one, must come
  // back as codes and not stop the program.
  EXPECT_FALSE(MachineFailure(ENOENT));
  EXPECT_NO_THROW(ThrowIfMachineFailure(EACCES));
}

// ---- The drive map from the environment ----

DriveMap MapFrom(const std::map<std::string, std::string>& variables, std::vector<std::string>* asked = nullptr) {
  // Stands in for getenv: null for an unset variable, else a pointer into the caller's map, which
  // stays valid because that map outlives the call. `asked`, when given, records each name in the
  // order it was looked up.
  return DriveMapFromEnvironment([&](const char* name) -> const char* {
    if (asked) asked->push_back(name);
    auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
}

TEST(DriveMapFromEnvironment, WithoutVariablesOnlyDriveDIsTheDefaultCdDrive) {
  std::vector<std::string> asked;
  const DriveMap drives = MapFrom({}, &asked);
  // Index 3 is D. Every other letter has to stay without a place, so that a path on it fails with
  // 76 and does not fall back to the CD drive.
  for (int drive = 0; drive < 26; ++drive) {
    SCOPED_TRACE(static_cast<char>('A' + drive));
    EXPECT_EQ(drives[static_cast<std::size_t>(drive)].kind,
              drive == 3 ? DrivePlace::Kind::kDefaultCdDrive : DrivePlace::Kind::kNone);
  }
  // One lookup for each letter, in order from A to Z, which is why asked[3] is D's variable. The
  // count is fatal because the lines below index into the vector.
  ASSERT_EQ(asked.size(), 26u);
  EXPECT_EQ(asked.front(), "DUBSORT_DRIVE_A");
  EXPECT_EQ(asked[3], "DUBSORT_DRIVE_D");
  EXPECT_EQ(asked.back(), "DUBSORT_DRIVE_Z");
}

TEST(DriveMapFromEnvironment, VariablesNameThePlaces) {
  const DriveMap drives = MapFrom({{"DUBSORT_DRIVE_D", "/media/disc"},
                                   {"DUBSORT_DRIVE_Q", "relative/folder"},
                                   {"DUBSORT_DRIVE_E", ""},          // an empty value names no drive
                                   {"DUBSORT_DRIVE_f", "/ignored"}});  // only upper-case names are read
  EXPECT_EQ(drives[3].kind, DrivePlace::Kind::kPath);
  EXPECT_EQ(drives[3].path, "/media/disc");
  // Q is 16 letters after A. The relative path is kept as written and not resolved while the map
  // is built.
  EXPECT_EQ(drives[16].kind, DrivePlace::Kind::kPath);
  EXPECT_EQ(drives[16].path, "relative/folder");
  EXPECT_EQ(drives[4].kind, DrivePlace::Kind::kNone);
  EXPECT_EQ(drives[5].kind, DrivePlace::Kind::kNone);
}

// An unset variable and an empty one differ for D: unset means the default CD drive, empty
// switches the drive off, and the reader then fails with 76 as for an unmapped letter.
TEST(DriveMapFromEnvironment, AnEmptyValueForDLeavesNoCdDrive) {
  const DriveMap drives = MapFrom({{"DUBSORT_DRIVE_D", ""}});
  EXPECT_EQ(drives[3].kind, DrivePlace::Kind::kNone);
  HostRun run(drives);
  EXPECT_EQ(run.Read(), 76);
}

// ---- Folders of track files ----

TEST(FolderDrive, ReadsTheTrackFilesAndCreatesNothing) {
  TempFolder disc;
  WriteFile(disc / "TRACK01.CDA", TrackBytes(3, 45, 74));
  WriteFile(disc / "TRACK02.CDA", TrackBytes(4, 0, 15));
  WriteFile(disc / "TRACK03.CDA", TrackBytes(12, 59, 0));
  WriteFile(disc / "TRACK05.CDA", TrackBytes(1, 1, 1));  // after the gap: not part of the disc
  const std::set<std::string> before = Entries(disc.path());

  HostRun run(MapDrive('D', disc.path().string()));
  // TRACK04 is missing, so reading ends there with 75 and the count stays at 3. TRACK05 is never
  // taken in, hence the 0 minutes checked for it below.
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(run.state().TrackCount, 3);
  EXPECT_EQ(run.state().TrackMinutes[1], 3);
  EXPECT_EQ(run.state().TrackSeconds[1], 45);
  // A second has 75 frames: 74 x 100 / 75 = 98.67, which rounds to 99. The 15 frames of track 2
  // give exactly 20.
  EXPECT_EQ(run.state().TrackHundredths[1], 99);
  EXPECT_EQ(run.state().TrackMinutes[2], 4);
  EXPECT_EQ(run.state().TrackHundredths[2], 20);
  EXPECT_EQ(run.state().TrackMinutes[3], 12);
  EXPECT_EQ(run.state().TrackSeconds[3], 59);
  EXPECT_EQ(run.state().TrackMinutes[5], 0);
  // Looking for the absent TRACK04 must not leave a new file behind, as an open that creates
  // would.
  EXPECT_EQ(Entries(disc.path()), before);
  EXPECT_EQ(ScreenText(run.console.screen()), "Accessing CD-ROM...");
}

TEST(FolderDrive, NamesAreMatchedInAnyCaseAsOnDos) {
  TempFolder disc;
  WriteFile(disc / "track01.cda", TrackBytes(1, 0, 0));
  WriteFile(disc / "Track02.Cda", TrackBytes(2, 0, 0));
  WriteFile(disc / "TRACK03.cda", TrackBytes(3, 0, 0));

  // The letter's case must not matter either: "d" has to reach the place stored under index 3, as
  // "D" does.
  for (const char* letter : {"D", "d"}) {
    SCOPED_TRACE(letter);
    HostRun run(MapDrive('D', disc.path().string()), letter);
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(run.state().TrackCount, 3);
    EXPECT_EQ(run.state().TrackMinutes[3], 3);
  }
}

TEST(FolderDrive, OfNamesDifferingOnlyInCaseTheExactOneWinsThenByteOrder) {
  TempFolder disc;
  WriteFile(disc / "track01.cda", TrackBytes(1, 0, 0));
  WriteFile(disc / "TRACK01.CDA", TrackBytes(2, 0, 0));
  WriteFile(disc / "track02.cda", TrackBytes(3, 0, 0));
  WriteFile(disc / "Track02.cda", TrackBytes(4, 0, 0));  // "T" sorts before "t"

  // For track 1 the exact name wins with 2 minutes. For track 2 neither name is exact, so the
  // lower byte decides: "T" is 0x54 and "t" is 0x74, which picks the file with 4 minutes.
  HostRun run(MapDrive('D', disc.path().string()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(run.state().TrackMinutes[1], 2);
  EXPECT_EQ(run.state().TrackMinutes[2], 4);
}

TEST(FolderDrive, AnEmptyFolderIsADataDisc) {
  TempFolder disc;
  HostRun run(MapDrive('D', disc.path().string()));
  // 75 and not 76: the drive exists, only its first track file does not.
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(run.state().TrackCount, 0);
  EXPECT_TRUE(Entries(disc.path()).empty());
}

TEST(FolderDrive, ReadsOnlyTheStartOfAFileAndTakesShortOnesAsTheyAre) {
  TempFolder disc;
  std::string big = TrackBytes(5, 6, 7);
  big.resize(1 << 20, 'x');
  WriteFile(disc / "TRACK01.CDA", big);
  WriteFile(disc / "TRACK02.CDA", TrackBytes(3, 59, 74).substr(0, 41));
  WriteFile(disc / "TRACK03.CDA", "");

  const auto files = OpenHostTrackFiles(MapDrive('D', disc.path().string()));
  std::string bytes;
  // 43 bytes are just enough to reach the minutes at offset 42. A file that ends sooner is still a
  // success with fewer bytes, so callers must look at the size and not only at the code.
  EXPECT_EQ(files->ReadStart("D:\\TRACK01.CDA", 43, bytes), 0);
  EXPECT_EQ(bytes, TrackBytes(5, 6, 7).substr(0, 43));
  EXPECT_EQ(files->ReadStart("D:\\TRACK02.CDA", 43, bytes), 0);
  EXPECT_EQ(bytes.size(), 41u);
  EXPECT_EQ(files->ReadStart("D:\\TRACK03.CDA", 43, bytes), 0);
  EXPECT_EQ(bytes, "");

  HostRun run(MapDrive('D', disc.path().string()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(run.state().TrackCount, 3);
  // The 41 bytes keep the frames at offset 40 but lose seconds and minutes, which count as 0; the
  // 74 frames still give 99 hundredths. The empty TRACK03 counts as a track of length zero.
  EXPECT_EQ(run.state().TrackMinutes[2], 0);
  EXPECT_EQ(run.state().TrackSeconds[2], 0);
  EXPECT_EQ(run.state().TrackHundredths[2], 99);
  EXPECT_EQ(run.state().TrackHundredths[3], 0);
}

TEST(FolderDrive, WhatIsNotARegularFileIsNoTrackFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path, const TempFolder& disc)> make;
  };
  const Case cases[] = {
      {"a directory", [](const std::string& path, const TempFolder&) { fs::create_directory(path); }},
      {"a symbolic link to nothing",
       [](const std::string& path, const TempFolder& disc) { fs::create_symlink(disc / "nowhere", path); }},
      {"a symbolic link to a directory",
       [](const std::string& path, const TempFolder& disc) {
         fs::create_directory(disc / "sub");
         fs::create_symlink(disc / "sub", path);
       }},
      {"a character device", [](const std::string& path, const TempFolder&) { fs::create_symlink("/dev/zero", path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, since every one of them puts its own thing at the same
    // TRACK02.CDA path.
    TempFolder disc;
    WriteFile(disc / "TRACK01.CDA", TrackBytes(1, 2, 3));
    c.make(disc / "TRACK02.CDA", disc);

    HostRun run(MapDrive('D', disc.path().string()));
    // The odd entry is treated like a missing file: the disc simply ends after track 1.
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(run.state().TrackCount, 1);
  }
}

// Opening a FIFO for reading waits for a writer; the reader must not. If it
// ever does, the watchdog opens the writing end so that the test ends.
TEST(FolderDrive, AFifoNamedLikeATrackFileFailsAtOnce) {
  TempFolder disc;
  WriteFile(disc / "TRACK01.CDA", TrackBytes(1, 2, 3));
  const std::string fifo = disc / "TRACK02.CDA";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);

  HostRun run(MapDrive('D', disc.path().string()));
  // The read runs on its own thread so that this one can time it. The future of std::async waits
  // in its destructor, so leaving the test while the reader is still blocked would hang it; that
  // is why the reader is woken first.
  auto reading = std::async(std::launch::async, [&] { return run.Read(); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    reading.wait();
    if (writer >= 0) close(writer);
    FAIL() << "the reader waited on the FIFO";
  }
  // get() also joins the work with this thread, so the state may be read only after it.
  EXPECT_EQ(reading.get(), 75);
  EXPECT_EQ(run.state().TrackCount, 1);
}

TEST(FolderDrive, AFileThatCannotBeOpenedIsRefused) {
  TempFolder disc;
  WriteFile(disc / "TRACK01.CDA", TrackBytes(1, 2, 3));
  const std::string locked = disc / "TRACK02.CDA";
  WriteFile(locked, TrackBytes(4, 5, 6));
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // Root ignores file modes, so the check needs a user whom mode 0 stops. The probe makes sure of
  // that first, and GTEST_SKIP returns from the lambda only.
  AsUnprivilegedUser(disc.path(), [&] {
    const int probe = open(locked.c_str(), O_RDONLY);
    if (probe >= 0) {
      close(probe);
      GTEST_SKIP() << "file modes do not stop this user: a chmod 000 file is still readable";
    }
    HostRun run(MapDrive('D', disc.path().string()));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(run.state().TrackCount, 1);
  });
}

// A write lease held elsewhere makes a non-blocking open fail at once
// (EWOULDBLOCK): the file is in use by another program.
TEST(FolderDrive, AFileLeasedByAnotherProgramIsLocked) {
  TempFolder disc;
  const std::string leased = disc / "TRACK01.CDA";
  WriteFile(leased, TrackBytes(1, 2, 3));
  // Breaking the lease sends SIGIO to its holder, which is this process.
  struct sigaction ignore {}, previous {};
  // The default action of SIGIO ends the process, so it has to be ignored before the lease is
  // taken. The old action is kept to be put back for the tests that follow.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGIO, &ignore, &previous);
  const int holder = open(leased.c_str(), O_RDWR);
  ASSERT_GE(holder, 0);
  if (fcntl(holder, F_SETLEASE, F_WRLCK) != 0) {
    // Saved at once, because close and sigaction may overwrite errno before the message is built.
    const int error = errno;
    close(holder);
    sigaction(SIGIO, &previous, nullptr);
    GTEST_SKIP() << "this file system gives no leases: " << std::strerror(error);
  }

  HostRun run(MapDrive('D', disc.path().string()));
  const std::optional<int> code = run.Read();
  // The lease is given up before SIGIO gets its old action back, so no late break of the lease can
  // hit the default one. The code is compared only after this cleanup.
  fcntl(holder, F_SETLEASE, F_UNLCK);
  close(holder);
  sigaction(SIGIO, &previous, nullptr);
  EXPECT_EQ(code, 70);
  EXPECT_EQ(run.state().TrackCount, 0);
}

// ---- Drives that are not there ----

TEST(FolderDrive, DrivesThatDoNotExist) {
  TempFolder place;
  WriteFile(place / "file", "not a folder");
  struct Case {
    const char* what;
    DriveMap drives;
    std::string letter;
  };
  const Case cases[] = {
      {"an unmapped letter", MapDrive('D', place.path().string()), "E"},
      {"a mapped folder that does not exist", MapDrive('D', place / "missing"), "D"},
      {"a mapped path through a file", MapDrive('D', place / "file/sub"), "D"},
      {"a drive letter that is not a letter", MapDrive('D', place.path().string()), "1"},
      {"an empty drive letter", MapDrive('D', place.path().string()), ""},
  };
  // A missing mapped folder gives 76, although the same ENOENT on a track file gives 75: the place
  // and the file in it are judged apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun run(c.drives, c.letter);
    EXPECT_EQ(run.Read(), 76);
    EXPECT_EQ(run.state().TrackCount, 0);
  }
}

TEST(FolderDrive, AFifoAsTheMappedPlaceIsNoUnitAndDoesNotBlock) {
  TempFolder place;
  const std::string fifo = place / "drive";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  HostRun run(MapDrive('D', fifo));
  auto reading = std::async(std::launch::async, [&] { return run.Read(); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    reading.wait();
    if (writer >= 0) close(writer);
    FAIL() << "the reader waited on the FIFO";
  }
  // The FIFO exists, so the drive is not "not found" (76); it is something that cannot serve as a
  // disc, hence 68.
  EXPECT_EQ(reading.get(), 68);
}

TEST(FolderDrive, NoPathLeavesTheMappedFolder) {
  TempFolder outer;
  WriteFile(outer / "TRACK01.CDA", TrackBytes(9, 9, 9));
  fs::create_directory(outer / "disc");
  const auto files = OpenHostTrackFiles(MapDrive('D', outer / "disc"));
  // The TRACK01.CDA in the outer folder is bait: following ".." would find it and return 0. Only
  // "not 0" is asked for because the codes differ by form; the parser gives 76 for the first path
  // and 75 for the second.
  for (const char* path : {"D:\\..\\TRACK01.CDA", "D:\\..", "D:\\../TRACK01.CDA", "D:..\\TRACK01.CDA"}) {
    SCOPED_TRACE(path);
    std::string bytes = "untouched";
    EXPECT_NE(files->ReadStart(path, 43, bytes), 0);
    // A failed read must leave the caller's buffer as it was.
    EXPECT_EQ(bytes, "untouched");
  }
}

// Where this machine has no CD drive, drive D without its variable is none.
TEST(FolderDrive, DriveDOnAMachineWithoutACdDriveIsNotFound) {
  // With a drive present the result would depend on the disc in it, so the test runs only where
  // none of these device names exists.
  for (const char* device : {"/dev/cdrom", "/dev/sr0", "/dev/dvd", "/dev/cdrw"}) {
    if (access(device, F_OK) == 0) GTEST_SKIP() << "this machine has a CD drive: " << device;
  }
  HostRun run(MapFrom({}));
  EXPECT_EQ(run.Read(), 76);
}

// ---- The demo disc ----

TEST(DemoDisc, HoldsTwelveTracksOfAnAlbum) {
  const fs::path root = DUBSORT_SOURCE_DIR;
  const std::string folder = (root / "examples" / "demo-disc").string();
  ASSERT_TRUE(fs::is_directory(folder)) << folder;

  HostRun run(MapDrive('D', folder));
  EXPECT_EQ(run.Read(), 75);
  ASSERT_EQ(run.state().TrackCount, 12);
  struct Length {
    int minutes, seconds, frames;
  };
  const Length lengths[] = {{3, 42, 18}, {4, 17, 5},  {5, 3, 61}, {3, 28, 40}, {6, 12, 7},  {2, 55, 74},
                            {4, 41, 33}, {3, 59, 12}, {5, 26, 50}, {4, 8, 29}, {3, 14, 66}, {7, 35, 2}};
  // The files are the standard records of that table of contents.
  DiscTable disc;
  std::int32_t start = 0;
  for (int n = 1; n <= 12; ++n) {
    const Length& l = lengths[n - 1];
    // 75 sectors to the second, one per frame. Track 1 at 3:42:18 is 222 x 75 + 18 = 16668
    // sectors, so track 2 starts at 16668. As the starts add up, changing one length shifts all
    // the tracks after it.
    const std::int32_t sectors = (l.minutes * 60 + l.seconds) * 75 + l.frames;
    disc.tracks.push_back({n, true, start, sectors});
    start += sectors;
  }
  // After the loop `start` is the end of the last track, which is where the lead-out begins.
  disc.lead_out = start;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const Length& l = lengths[n - 1];
    EXPECT_EQ(run.state().TrackMinutes[n], l.minutes);
    EXPECT_EQ(run.state().TrackSeconds[n], l.seconds);
    // Rounds to nearest in whole numbers: 18 frames give (3600 + 75) / 150 = 24. Frames x 4 / 3
    // leaves only thirds, so no rule for halves is needed.
    EXPECT_EQ(run.state().TrackHundredths[n], (l.frames * 100 * 2 + 75) / 150);  // no halves occur
    std::string bytes;
    const std::string name = std::string(n < 10 ? "TRACK0" : "TRACK") + std::to_string(n) + ".CDA";
    // 44 bytes, the whole record, and not just the 43 that reach the length, so that the
    // comparison covers every byte of it.
    ASSERT_EQ(run.files->ReadStart("D:\\" + name, 44, bytes), 0);
    EXPECT_EQ(bytes, TrackFileRecord(disc, disc.tracks[static_cast<std::size_t>(n - 1)]));
  }
}

// ---- Without libcdio ----

TEST(FolderDrive, WithoutLibcdioAnImageOrDeviceIsAnUnknownUnit) {
  if (HostReadsDiscs()) GTEST_SKIP() << "this build reads discs with libcdio";
  // Cue sheets, .toc and CloneCD images have readers of the project's own;
  // a Nero image is read through libcdio only.
  TempFolder place;
  WriteFile(place / "disc.nrg", std::string(64, '\0') + "NERO" + std::string(4, '\0'));
  for (const std::string& mapped : {place / "disc.nrg", std::string("/dev/null")}) {
    SCOPED_TRACE(mapped);
    HostRun run(MapDrive('D', mapped));
    // Both places exist, so the answer is 68 and not 76: there is something at the drive, but
    // nothing in this build can read it.
    EXPECT_EQ(run.Read(), 68);
  }
}

}  // namespace
}  // namespace dubsort::testing
