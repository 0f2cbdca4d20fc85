// Disc images given to the real binary: corrupt Nero images end in the
// read-failure report (72) with nothing from a library on the screen and
// the terminal given back; a cue sheet's rip shows its tracks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "acquire/places/disc_reader.h"
#include "acquire/host_fixtures.h"
#include "acquire/nrg_fixtures.h"
#include "batch_run.h"
#include "tmux.h"

namespace dubsort::e2e {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::WriteFile;

const std::string kReport =
    "Accessing CD-ROM...\n"
    "\n"
    "System responded 72\n"
    "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?\n";

// Corrupt images, among them the kinds that crashed the reader inside
// libcdio, and CD-Text that libcdio frees twice.
std::vector<std::string> CorruptImages() {
  using namespace testing;
  const std::string good = AudioNrg({0, 750}, 1500);
  return {
      good.substr(0, good.size() - 8) + BigEndian(good.size() * 2, 8),
      NrgVersion2(1500, NrgChunk("CUES", "") + NrgChunk("END!", "")),
      NrgVersion2(1500, NrgChunk("DAOX", DaoxData(2)) + NrgChunk("CUEX", CuexList({0, 750}, 1500)) + NrgChunk("END!", "")),
      NrgVersion2(1500, NrgChunk("CUEX", CuexList({0}, 1500)) + NrgChunk("DAOX", DaoxData(1)) +
                            NrgChunk("CDTX", std::string{'\x80', '\0', '\0', '\0'} + "Title" + std::string(9, '\0')) +
                            NrgChunk("END!", "")),
      std::string(3000, '\xff'),
  };
}

TEST(DiscImageBatchRun, ACorruptNeroImageIsAnUnknownMedium) {
  if (!HostReadsDiscs()) GTEST_SKIP() << "built without libcdio: a Nero image is an unknown unit";
  TempFolder folder;
  for (const std::string& image : CorruptImages()) {
    WriteFile(folder / "bad.nrg", image);
    const RunResult run = RunBatch("D\r30\rn", {.env = {{"DUBSORT_DRIVE_D", folder / "bad.nrg"}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kReport);
    EXPECT_EQ(run.err, "");
  }
}

TEST(DiscImageBatchRun, ACueSheetsTracksReachTheSelectionScreen) {
  TempFolder folder;
  WriteFile(folder / "Album.CUE",
            "\xEF\xBB\xBF" "FILE \"one.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
            "FILE \"two.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n");
  for (const auto& [name, seconds] : {std::pair{"one.bin", 185}, std::pair{"two.bin", 242}}) {
    WriteFile(folder / name, "");
    fs::resize_file(folder / name, static_cast<std::uintmax_t>(seconds) * 75 * 2352);
  }
  const RunResult run = RunBatch("D\r30\r", {.env = {{"DUBSORT_DRIVE_D", folder / "Album.CUE"}}});
  // The batch's end of input is written over the first row; the second shows.
  EXPECT_NE(run.out.find("Track  2    4:02   Y"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Track  3"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

// A refused sheet ends in the same report as ever; why it was refused is
// one line on standard error, after the screen: the sheet, the line, what
// is wrong.
TEST(DiscImageBatchRun, ARefusedCueSheetSaysWhyOnStandardError) {
  TempFolder folder;
  WriteFile(folder / "album.cue",
            "TITLE \"Album\"\nFILE \"album.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 74:10:00\n");
  WriteFile(folder / "album.bin", "");
  fs::resize_file(folder / "album.bin", std::uintmax_t{74 * 60 * 75 + 2 * 75 + 31} * 2352);
  const RunResult run = RunBatch("D\r30\rn", {.env = {{"DUBSORT_DRIVE_D", folder / "album.cue"}}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kReport);
  EXPECT_EQ(run.err, "dubsort: " + folder / "album.cue" +
                         ":6: INDEX 01 at 74:10:00 lies past the end of album.bin (74:02:31)\n");
}

// Every kind of sheet and list that is refused: the screen of the drive that
// cannot be read, as ever, and one line on standard error naming the file,
// the line and what is wrong.
TEST(DiscImageBatchRun, EveryKindOfSheetAndListSaysWhyItIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    int code;
    std::string why;
  };
  const Case cases[] = {
      {"bad.cue", "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n", 72,
       "2: TRACK 01 has no INDEX 01"},
      {"bad.toc", "CD_DA\nTRACK AUDIO\nFILE \"a.wav\" 0 1:00:00\nTRACK MODE3\n", 72, "4: unknown track mode MODE3"},
      {"bad.ccd", "[CloneCD]\nVersion=3\n[TRACK 1]\nMODE=0\n", 72, "3: [TRACK 1] has no INDEX 1"},
      {"bad.m3u", "#EXTM3U\nmissing.flac\n", 75, "2: missing.flac: no such file"},
      {"bad.xspf", "<?xml version=\"1.0\"?>\n<playlist><trackList><track><duration>abc</duration></track></trackList>"
                   "</playlist>\n", 72, "2: the duration \"abc\" is not a whole number of milliseconds"},
      {"bad.csv", "Track Name,Artist Name(s)\nSong,Band\n", 72,
       "1: the header names no length column (\"Track Duration (ms)\", \"Duration\" or \"Length\")"},
      {"bad.txt", "Intro 3:05\nOutro 3:75\n", 72, "2: the length \"3:75\" has more than 59 seconds"},
  };
  TempFolder folder;
  WriteFile(folder / "bad.img", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder / c.name, c.text);
    const RunResult run = RunBatch("D\r30\rn", {.env = {{"DUBSORT_DRIVE_D", folder / c.name}}});
    EXPECT_EQ(run.status, 0);
    const std::string explained = c.code == 75 ? " - Cannot read from this device. It may contain an ECD or dat\na CD\n\n" : "\n";
    EXPECT_EQ(run.out, "Accessing CD-ROM...\n\nSystem responded " + std::to_string(c.code) + explained +
                           "CD-ROM drive D could not be read. Enter tracks manually (Y/N)?\n");
    EXPECT_EQ(run.err, "dubsort: " + folder / c.name + ":" + c.why + "\n");
  }
}

// Regression: a length a playlist gave in place of its file's stood in
// without a word.
TEST(DiscImageBatchRun, APlaylistsStandInLengthIsToldOnStandardError) {
  TempFolder folder;
  WriteFile(folder / "mix.m3u", "#EXTINF:185,Band - Gone\ngone.flac\n");
  const RunResult run = RunBatch("D\r30\r", {.env = {{"DUBSORT_DRIVE_D", folder / "mix.m3u"}}});
  EXPECT_NE(run.out.find("Track  1: Band - Gone"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "dubsort: " + folder / "mix.m3u" + ":2: gone.flac: no such file, so the playlist's 3:05.00 stands in\n");
}

// Regression: libcdio's crash in the child process that reads the image ran
// the front end's signal handlers there, which gave the terminal back under
// the running program (keys echoed, the answer never came).
TEST(DiscImageTerminalRun, ACorruptNeroImageGivesTheTerminalBack) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed (apt-get install tmux)";
  if (!HostReadsDiscs()) GTEST_SKIP() << "built without libcdio: a Nero image is an unknown unit";
  TempFolder folder;
  WriteFile(folder / "bad.nrg", CorruptImages()[3]);
  TmuxPane pane;
  ASSERT_TRUE(pane.RunInScript(BinaryPath() + " /D:d /T:30", 80, 25, "export DUBSORT_DRIVE_D=" + folder / "bad.nrg"));
  ASSERT_TRUE(pane.WaitForPane("could not be read. Enter tracks manually (Y/N)?")) << pane.Pane();
  pane.Keys({"n"});
  ASSERT_TRUE(pane.WaitForEnd()) << pane.Pane();
  EXPECT_EQ(pane.File("status"), "0");
  EXPECT_NE(pane.Pane().find("System responded 72\nCD-ROM drive D could not be read."), std::string::npos)
      << pane.Pane();
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  EXPECT_EQ(pane.Display("#{cursor_flag} #{wrap_flag} #{alternate_on}"), "1 1 0");
}

}  // namespace
}  // namespace dubsort::e2e
