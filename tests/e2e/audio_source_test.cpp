// Batch runs of the real binary whose drive is a folder of FLAC files or a
// playlist of them: the selection screen, the total to the hundredth and
// the report, the same as for a CD of the same lengths.
#include <gtest/gtest.h>

#if DUBSORT_TEST_AUDIO

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "acquire/audio_fixtures.h"
#include "acquire/host_fixtures.h"
#include "batch_run.h"

namespace dubsort::e2e {
namespace {

using testing::TempFolder;
using testing::TrackBytes;
using testing::WriteFile;

struct Track {
  int minutes, seconds, frames;  // frames of 1/75 s, so that a CD can have the same length
  int rate;
};

// An album of 14 tracks at both common rates.
const std::vector<Track> kAlbum = {
    {3, 42, 18, 44100}, {4, 17, 5, 48000},  {5, 3, 61, 44100}, {3, 28, 40, 48000}, {6, 12, 7, 44100},
    {2, 55, 74, 48000}, {4, 41, 33, 44100}, {3, 59, 12, 48000}, {5, 26, 50, 44100}, {4, 8, 29, 48000},
    {3, 14, 66, 44100}, {7, 35, 2, 48000},  {1, 9, 1, 44100},  {0, 45, 37, 48000},
};

long Samples(const Track& t) { return (t.minutes * 60L + t.seconds) * t.rate + t.frames * (t.rate / 75L); }

// samples x 100 / rate, halves to even, worked out here on its own.
std::int64_t Hundredths(const Track& t) {
  const std::int64_t scaled = Samples(t) * 100;
  std::int64_t whole = scaled / t.rate;
  const std::int64_t twice_rest = 2 * (scaled % t.rate);
  if (twice_rest > t.rate || (twice_rest == t.rate && whole % 2 == 1)) ++whole;
  return whole;
}

std::string FileName(std::size_t index) { return std::to_string(index + 1) + " - Song.flac"; }

class AudioSourceBatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    std::string playlist = "#EXTM3U\n";
    for (std::size_t i = 0; i < kAlbum.size(); ++i) {
      const Track& t = kAlbum[i];
      ASSERT_TRUE(testing::WriteSound(album / FileName(i), testing::kFlac, t.rate, Samples(t),
                                      "Song " + std::to_string(i + 1), "Band", true));
      // The playlist's lengths and titles are wrong on purpose: the files' own win.
      playlist += "#EXTINF:1,Someone - Else\n" + FileName(i) + "\n";
    }
    WriteFile(album / "album.m3u", playlist);
    WriteFile(album / "cover.jpg", "not audio");
  }

  RunResult Run(const std::string& keys, const std::string& place, const std::string& tape = "/T:23") {
    return RunBatch(keys, {.arguments = {"/D:d", tape}, .env = {{"DUBSORT_DRIVE_D", place}}});
  }

  TempFolder album;
};

const std::string kSide = "        ║                       ║";

const std::string kAlbumSelection =
    "      Please select the tracks you wish to include on your recording...\n"
    "\n"
    "        ╔═Track #════Time══Play═╗\n" +
    kSide + "\n"
    "        ║Track  1    3:42   Y   ║\n"
    "        ║Track  2    4:17   Y   ║\n"
    "        ║Track  3    5:03   Y   ║\n"
    "        ║Track  4    3:28   Y   ║\n"
    "        ║Track  5    6:12   Y   ║\n"
    "        ║Track  6    2:55   Y   ║       SPACE: Toggle track\n"
    "        ║Track  7    4:41   Y   ║\n"
    "        ║Track  8    3:59   Y   ║\n"
    "        ║Track  9    5:26   Y   ║\n"
    "        ║Track 10    4:08   Y   ║    Press ENTER when finished.\n"
    "        ║Track 11    3:14   Y   ║\n"
    "        ║Track 12    7:35   Y   ║\n"
    "        ║Track 13    1:09   Y   ║\n"
    "        ║Track 14    0:45   Y   ║\n" +
    kSide + "\n" + kSide + "\n"
    "        ╚═══════════════════════╝\n"
    "\n"
    "Track  1: Band - Song 1\n";

// DUBSORT_DRIVE_D=<folder of 14 FLAC files> dubsort /D:d /T:23, then ESC.
TEST_F(AudioSourceBatchRun, AFolderOfFlacsAndItsPlaylistShowTheSameSelection) {
  const RunResult folder = Run("\x1b", album.path());
  EXPECT_EQ(folder.status, 0);
  EXPECT_EQ(folder.err, "");
  EXPECT_EQ(folder.out, kAlbumSelection);
  const RunResult playlist = Run("\x1b", album / "album.m3u");
  EXPECT_EQ(playlist.status, 0);
  EXPECT_EQ(playlist.out, kAlbumSelection);
}

// A tape that takes them all shows the total, to the hundredth.
TEST_F(AudioSourceBatchRun, TheTotalIsTheSumOfTheFilesToTheHundredth) {
  std::int64_t total = 0;
  for (const Track& t : kAlbum) total += Hundredths(t);
  const std::string line = "Total time " + std::to_string(total / 6000) + " : " + std::to_string(total / 100 % 60) +
                           " : " + std::to_string(total % 100) + "\n";
  // By hand: 56:34 in whole seconds and 580 hundredths from the frames.
  EXPECT_EQ(line, "Total time 56 : 39 : 80\n");
  for (const std::string& place : {album.path().string(), album / "album.m3u"}) {
    SCOPED_TRACE(place);
    const RunResult run = Run("\r", place, "/T:90");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, line + "\nAll tracks will fit on SIDE ONE. No optimisation necessary.\n");
  }
}

// From the folder to the report, exactly as from a CD whose track files
// give the same lengths.
TEST_F(AudioSourceBatchRun, TheReportIsTheCdsReport) {
  TempFolder cd;
  for (std::size_t i = 0; i < kAlbum.size(); ++i) {
    const Track& t = kAlbum[i];
    WriteFile(cd / ("TRACK" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + ".CDA"),
              TrackBytes(t.minutes, t.seconds, t.frames));
  }
  const RunResult from_cd = Run("\r", cd.path());
  ASSERT_EQ(from_cd.status, 0);
  ASSERT_NE(from_cd.out.find("TRACKS: SIDE ONE"), std::string::npos) << from_cd.out;
  ASSERT_NE(from_cd.out.find("TRACKS: SIDE TWO"), std::string::npos) << from_cd.out;
  for (const std::string& place : {album.path().string(), album / "album.m3u"}) {
    SCOPED_TRACE(place);
    const RunResult run = Run("\r", place);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, from_cd.out);
  }
}

// The selection screen with `rows` as the list, from row 5, and the title of
// the highlighted first track below it.
std::string Selection(const std::vector<std::string>& rows, const std::string& title) {
  std::vector<std::string> box = {testing::kEmptyBoxRow};
  box.insert(box.end(), rows.begin(), rows.end());
  return testing::SelectionScreen(box) + "\n\nTrack  1: " + title + "\n";
}

// Each kind of source, and how its tracks' lengths come out on the screen.
TEST(AudioSourceSelection, SourcesAndTheLengthsTheyShow) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  TempFolder music;
  ASSERT_TRUE(testing::WriteSound(music / "1 wave.wav", testing::kWav, 8000, 8000 * 65 + 7999, "", "", true));
  ASSERT_TRUE(testing::WriteSound(music / "2 free.flac", testing::kFlac, 48000, 48000 * 9, "", "", true));
  ASSERT_TRUE(testing::WriteSound(music / "10 vorbis.ogg", testing::kOgg, 8000, 8000 * 2));
  WriteFile(music / "notes.nfo", "skipped");
  struct Case {
    const char* what;
    std::string name, text;  // a playlist to write, or none for the folder itself
    std::vector<std::string> rows;
    std::string title;  // of track 1: its tags, else the playlist's, else its file's name
  };
  // 65.999875 s is 6599.9875 hundredths, which round up into the next second.
  const std::string wave = "        ║Track  1    1:06   Y   ║";
  const std::string flac = "        ║Track  2    0:09   Y   ║";
  const Case cases[] = {
      {"the folder, in natural order", "", "", {wave, flac, "        ║Track  3    0:02   Y   ║"}, "1 wave"},
      {"a .pls in its own order", "list.pls", "[playlist]\nFile1=2 free.flac\nFile2=1 wave.wav\n",
       {"        ║Track  1    0:09   Y   ║", "        ║Track  2    1:06   Y   ║"}, "2 free"},
      {"a missing entry with its length", "gone.m3u",
       "#EXTINF:1,x\n1 wave.wav\n#EXTINF:754.5,Band - Gone\ngone.flac\n2 free.flac\n",
       {wave, "        ║Track  2   12:34   Y   ║", "        ║Track  3    0:09   Y   ║"}, "x"},
      {"a missing entry without one ends the disc", "end.m3u", "1 wave.wav\n2 free.flac\ngone.flac\n1 wave.wav\n",
       {wave, flac}, "1 wave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.name.empty()) WriteFile(music / c.name, c.text);
    const RunResult run = RunBatch(
        "\x1b", {.arguments = {"/D:d", "/T:23"}, .env = {{"DUBSORT_DRIVE_D", c.name.empty() ? music.path().string() : music / c.name}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Selection(c.rows, c.title));
  }
}

// Regression: DUBSORT_DRIVE_D=<folder of two FLACs> dubsort /D:d /T:1
// </dev/null showed the screen one row up, row 1 blank: the title row left
// the cursor on row 24, where "Input past end of file" scrolled. It now
// stands where it stands without titles, over the start of the list.
TEST(AudioSourceSelection, InputEndingOnTheScreenWithTitlesScrollsNothing) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  TempFolder music;
  ASSERT_TRUE(testing::WriteSound(music / "1.flac", testing::kFlac, 44100, 44100 * 3, "J\xC3\xB3ga",
                                  "Bj\xC3\xB6rk", true));
  ASSERT_TRUE(testing::WriteSound(music / "2.flac", testing::kFlac, 44100, 44100 * 4, "\xE6\x97\xA5\xE6\x9C\xAC",
                                  "", true));
  const RunResult run =
      RunBatchFromFile("", {.arguments = {"/D:d", "/T:1"}, .env = {{"DUBSORT_DRIVE_D", music.path().string()}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, Selection({"Input past end of file:03   Y   ║", "        ║Track  2    0:04   Y   ║"},
                               "Bj\xC3\xB6rk - J\xC3\xB3ga"));
}

// ---- The modules ----

// The modules a run loaded, as the dynamic loader reports them
// (LD_DEBUG=files), in the order it loaded them.
std::vector<std::string> LoadedModules(const std::string& err) {
  std::vector<std::string> modules;
  for (std::size_t at = 0; (at = err.find("file=", at)) != std::string::npos;) {
    at += 5;
    const std::string file = err.substr(at, err.find_first_of(" \t\n[", at) - at);
    const std::string name = file.substr(file.find_last_of('/') + 1);
    if (name.starts_with("dubsort-") && (modules.empty() || modules.back() != name)) modules.push_back(name);
  }
  return modules;
}

// Each library is loaded when a source first needs it: typed tracks and
// --version load none, a folder whose headers state its lengths none, a
// folder of MP3 files libmpg123 alone.
TEST(Modules, EachIsLoadedOnlyWhenASourceNeedsIt) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  TempFolder flac, mp3;
  ASSERT_TRUE(testing::WriteSound(flac / "1.flac", testing::kFlac, 44100, 44100));
  ASSERT_TRUE(testing::WriteSound(flac / "2.wav", testing::kWav, 44100, 44100));
  ASSERT_TRUE(testing::WriteSound(mp3 / "1.mp3", testing::kMp3, 44100, 44100));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys, place;
    std::vector<std::string> loaded;
  };
  const Case cases[] = {
      {"--version", {"--version"}, "", "", {}},
      {"typed tracks", {}, "0\r30\r3:00\r4:00\r\r\r", "", {}},
      {"FLAC and WAV files", {"/D:d", "/T:30"}, "\r", flac.path().string(), {}},
      {"MP3 files", {"/D:d", "/T:30"}, "\r", mp3.path().string(), {"dubsort-mpg123.so"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvChanges env = {{"LD_DEBUG", "files"}};
    if (!c.place.empty()) env.emplace_back("DUBSORT_DRIVE_D", c.place);
    const RunResult run = RunBatch(c.keys, {.arguments = c.arguments, .env = env});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(LoadedModules(run.err), c.loaded);
  }
}

// The binary without its modules: what needs none reads as before, a file
// whose decoder is missing ends the disc there with the library's name.
TEST(Modules, AFileWhoseDecoderIsMissingIsRefusedWithTheLibrarysName) {
  if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
  if (std::filesystem::exists(DUBSORT_MODULE_INSTALL_DIR)) {
    GTEST_SKIP() << "modules are installed in " << DUBSORT_MODULE_INSTALL_DIR << ", where a binary without its own finds them";
  }
  TempFolder bin, music;
  std::filesystem::copy_file(BinaryPath(), bin / "dubsort");
  ASSERT_TRUE(testing::WriteSound(music / "01 a.flac", testing::kFlac, 44100, 44100 * 61));
  ASSERT_TRUE(testing::WriteSound(music / "02 b.mp3", testing::kMp3, 44100, 44100));
  ASSERT_TRUE(testing::WriteSound(music / "03 c.flac", testing::kFlac, 44100, 44100));
  ChildOptions options{.env = {{"DUBSORT_DRIVE_D", music.path().string()}}};
  ChildProcess alone({bin / "dubsort", "/D:d", "/T:30"}, options);
  alone.Write("\x1b");
  const RunResult run = alone.Finish();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Selection({"        ║Track  1    1:01   Y   ║"}, "01 a"));
  EXPECT_EQ(run.err, "dubsort: " + (music / "02 b.mp3") +
                         ": this dubsort was built without libmpg123 (Debian: apt-get install libmpg123-dev, then "
                         "build it again)\n");
  // Beside its modules the same folder reads whole.
  const RunResult whole = RunBatch("\x1b", {.arguments = {"/D:d", "/T:30"}, .env = options.env});
  EXPECT_EQ(whole.err, "");
  EXPECT_NE(whole.out.find("Track  3"), std::string::npos) << whole.out;
}

}  // namespace
}  // namespace dubsort::e2e

#endif  // DUBSORT_TEST_AUDIO
