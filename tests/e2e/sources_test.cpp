// Runs with sources named on the command line: every source read before the
// screen is taken, the tracks of all of them numbered from 1 in one list, and
// every source that cannot be read told on standard error before anything is
// drawn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "acquire/host_fixtures.h"
#include "batch_run.h"

namespace dubsort::e2e {
namespace {

using testing::TempFolder;
using testing::TrackBytes;
using testing::WriteFile;

// A raw CD image of `seconds`, without writing its sectors: only its size
// counts.
void WriteSilentImage(const std::string& path, int seconds) {
  WriteFile(path, "");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(seconds) * 75 * 2352), 0);
}

// A playlist of `count` streams, each of `seconds` and titled "Artist N - Song N".
std::string StreamPlaylist(int count, int seconds) {
  std::string text = "#EXTM3U\n";
  for (int i = 1; i <= count; ++i) {
    text += "#EXTINF:" + std::to_string(seconds) + ",Artist " + std::to_string(i) + " - Song " + std::to_string(i) +
            "\nhttp://radio.example/" + std::to_string(i) + ".mp3\n";
  }
  return text;
}

class SourcesBatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    // A CD's root folder of two track files, 3:00 and 4:30.
    std::filesystem::create_directory(folder / "cd");
    WriteFile(folder / "cd/TRACK01.CDA", TrackBytes(3, 0, 0));
    WriteFile(folder / "cd/TRACK02.CDA", TrackBytes(4, 30, 0));
    // A rip of three tracks of 0:10, 0:15 and 0:15 with its cue sheet.
    WriteSilentImage(folder / "album.bin", 40);
    WriteFile(folder / "album.cue",
              "TITLE \"Live Album\"\nPERFORMER \"The Band\"\nFILE \"album.bin\" BINARY\n"
              "  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    TITLE \"Middle\"\n    INDEX 01 00:10:00\n"
              "  TRACK 03 AUDIO\n    TITLE \"Closing\"\n    INDEX 01 00:25:00\n");
    // Two streams of 3:05.
    WriteFile(folder / "mix.m3u", StreamPlaylist(2, 185));
  }

  // A run with the options, then the sources by their names in the folder.
  RunResult Run(const std::string& keys, std::vector<std::string> options, const std::vector<std::string>& sources) {
    for (const std::string& source : sources) options.push_back(folder / source);
    return RunBatch(keys, {.arguments = options});
  }

  TempFolder folder;
};

TEST_F(SourcesBatchRun, ThreeSourcesMakeOneListNumberedAcrossThem) {
  // Down to track 3, the cue sheet's first, whose title shows below the box.
  const RunResult run = Run("\033[B\033[B\033", {"/T:14"}, {"cd", "album.cue", "mix.m3u"});
  EXPECT_EQ(run.status, 0);
  // The streams' lengths are the playlist's, and the user is told so.
  const std::string mix = folder / "mix.m3u";
  EXPECT_EQ(run.err, "dubsort: " + mix + ":3: http://radio.example/1.mp3: a stream, not a file, so the playlist's 3:05.00 "
                     "stands in\ndubsort: " + mix + ":5: http://radio.example/2.mp3: a stream, not a file, so the "
                     "playlist's 3:05.00 stands in\n");
  EXPECT_EQ(run.out, testing::SelectionScreen({
                         testing::kEmptyBoxRow,
                         "        ║Track  1    3:00   Y   ║",
                         "        ║Track  2    4:30   Y   ║",
                         "        ║Track  3    0:10   Y   ║",
                         "        ║Track  4    0:15   Y   ║",
                         "        ║Track  5    0:15   Y   ║",
                         "        ║Track  6    3:05   Y   ║",
                         "        ║Track  7    3:05   Y   ║",
                     }) + "\n\nTrack  3: The Band - Opening\n");
}

TEST_F(SourcesBatchRun, NeitherTheDriveNorAccessingCdRomIsShown) {
  const RunResult run = Run("15\r\r", {}, {"cd", "album.cue", "mix.m3u"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Total time 14 : 20 : 0\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST_F(SourcesBatchRun, TheTapeOptionAnswersTheTapeQuestion) {
  const RunResult run = Run("\r", {"--tape", "C90"}, {"cd"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Total time 7 : 30 : 0\n"
            "\n"
            "All tracks will fit on SIDE ONE. No optimisation necessary.\n");
}

TEST_F(SourcesBatchRun, TheListScrollsPastThirtyTracks) {
  WriteFile(folder / "long.m3u", StreamPlaylist(45, 100));
  std::string keys;
  for (int i = 0; i < 44; ++i) keys += "\033[B";
  const RunResult run = Run(keys + "\033", {"/T:45"}, {"long.m3u"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> rows = {"        ║  ↑  ↑  ↑  ↑  ↑  ↑  ↑  ║"};
  for (int track = 31; track <= 45; ++track) {
    rows.push_back("        ║Track " + std::to_string(track) + "    1:40   Y   ║");
  }
  rows.push_back(testing::kEmptyBoxRow);
  EXPECT_EQ(run.out, testing::SelectionScreen(rows) + "\n\nTrack 45: Artist 45 - Song 45\n");
}

// The words of a PDF, as pdftotext reads them in order; empty without pdftotext.
std::string PdfText(const std::string& pdf) {
  const std::string command = "pdftotext -raw '" + pdf + "' - 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

TEST_F(SourcesBatchRun, TheCardIsTitledByTheOptionOrTheFirstSourcesAlbum) {
  if (system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed (poppler-utils)";
  struct Case {
    std::vector<std::string> options, sources;
    std::string title;
  };
  const Case cases[] = {
      {{"--tape", "C60"}, {"album.cue", "cd"}, "Live Album"},
      {{"--tape", "C60"}, {"cd", "album.cue"}, "Mixtape"},
      {{"--tape", "C60", "--title", "Road Trip"}, {"album.cue"}, "Road Trip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--card", folder / "card.pdf"});
    const RunResult run = Run("\r", options, c.sources);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = PdfText(folder / "card.pdf");
    EXPECT_TRUE(text.starts_with(c.title + "\n")) << text;
    EXPECT_NE(text.find("The Band - Opening 0:10"), std::string::npos) << text;
  }
}

// The program copied away from its modules is a build without them.
TEST_F(SourcesBatchRun, WithoutTheCardsLibrariesTheCardIsRefusedAtOnce) {
  const std::string lone = folder / "dubsort";
  std::filesystem::copy_file(BinaryPath(), lone);
  const RunResult run = RunBatch("", {.arguments = {"--card", folder / "card.pdf", folder / "cd"}},
                                 lone);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "dubsort: --card needs cairo and pango: this dubsort was built without cairo and pango (Debian: apt-get "
            "install libcairo2-dev libpango1.0-dev, then build it again)\nTry 'dubsort --help'.\n");
}

// A mono WAV of 8-bit silence at 8 kHz: `hundredths` long exactly.
std::string SilentWav(int hundredths) {
  const std::uint32_t samples = static_cast<std::uint32_t>(hundredths) * 80;
  std::string wav = "RIFF";
  const auto put = [&wav](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav += static_cast<char>(value >> (8 * i) & 0xff);
  };
  put(36 + samples + samples % 2, 4);
  wav += "WAVEfmt ";
  put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(8000, 4), put(1, 2), put(8, 2);
  wav += "data";
  put(samples, 4);
  return wav + std::string(samples + samples % 2, '\x80');
}

// The issue's own run: a folder of audio files, a cue sheet and a playlist,
// and the exact best side one of their tracks.
TEST_F(SourcesBatchRun, AFolderACueSheetAndAPlaylistMakeOneTape) {
  std::filesystem::create_directory(folder / "Album");
  WriteFile(folder / "Album/1 First.wav", SilentWav(6025));
  WriteFile(folder / "Album/2 Second.wav", SilentWav(4512));
  const RunResult run = Run("\r", {"/T:2"}, {"Album", "album.cue", "mix.m3u"});
  EXPECT_EQ(run.status, 0) << run.err;
  // 1:00.25, 0:45.12, 0:10, 0:15, 0:15, 3:05, 3:05: the most below 2:00 is
  // 1:00.25 + 0:45.12 + 0:10 (1:55.37), the first such set.
  EXPECT_EQ(run.out,
            "\n"
            "      TRACKS: SIDE ONE\n"
            " 1  2  3\n"
            "Total running time    1:55\n"
            "\n"
            "      TRACKS: SIDE TWO\n"
            " 4  5  6  7\n"
            "Total running time    6:40\n"
            "\n"
            "There is not enough tape to record all SIDE TWO tracks.\n"
            "If you want, you can optimise these tracks by re-running Dubsort with\n"
            "only these tracks selected.\n"
            "\n"
            "Shortest tape for all 7 marked tracks: C46\n");
}

// Every kind of playlist measures the files it names, by a relative path,
// escaped or not, or by a file URL; the lengths the lists give (1:39) only
// stand in for a file that cannot be read.
TEST_F(SourcesBatchRun, EveryKindOfPlaylistMeasuresTheFilesItNames) {
  WriteFile(folder / "a b.wav", SilentWav(6025));
  const std::string url = "file://" + std::string(folder / "a%20b.wav");
  WriteFile(folder / "mix2.m3u", "#EXTM3U\n#EXTINF:99,M3U\na b.wav\n");
  WriteFile(folder / "mix.pls", "[playlist]\nFile1=a b.wav\nLength1=99\nNumberOfEntries=1\n");
  WriteFile(folder / "mix.xspf",
            "<?xml version=\"1.0\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>\n"
            "<track><location>a%20b.wav</location><duration>99000</duration></track>\n"
            "<track><location>" + url + "</location><duration>99000</duration></track>\n"
            "</trackList></playlist>\n");
  const RunResult run = Run("\r", {"--tape", "45", "--plan", "-"}, {"mix2.m3u", "mix.pls", "mix.xspf"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, ::testing::HasSubstr("\nSIDE ONE\n"
                                            " 1   1:00   at  0:00  M3U\n"
                                            " 2   1:00   at  1:00  a b\n"
                                            " 3   1:00   at  2:00  a b\n"
                                            " 4   1:00   at  3:00  a b\n"
                                            "Total running time 4:01, 40:59 left\n"));
}

// Sixty tracks are planned as thirty are: the search's winner, the report.
TEST_F(SourcesBatchRun, SixtyTracksArePlanned) {
  std::string list;
  for (int i = 1; i <= 60; ++i) list += "Song " + std::to_string(i) + " " + std::to_string(2 + i % 5) + ":" + std::to_string(10 + i % 47) + "\n";
  WriteFile(folder / "sixty.txt", list);
  const RunResult run = Run("\r", {"--tape", "C120"}, {"sixty.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("\n      TRACKS: SIDE ONE\n")) << run.out;
  // Side one is filled to the second below the hour: nothing else is as full.
  EXPECT_NE(run.out.find("Total running time   59:59\n"), std::string::npos) << run.out;
}

struct Refused {
  std::vector<std::string> options, sources;
  int status;
  std::string message;  // after "dubsort: ", the folder's path taken out
};

TEST_F(SourcesBatchRun, WhatCannotBeTakenIsToldBeforeAnythingIsDrawn) {
  WriteFile(folder / "notes.bin", "not a source");
  std::filesystem::create_directory(folder / "empty");
  WriteFile(folder / "fifty.m3u", StreamPlaylist(50, 60));
  WriteFile(folder / "gone.m3u", "#EXTM3U\n\nmissing.flac\n");
  const Refused cases[] = {
      {{"/D:d"}, {"cd"}, 2, "/D: and a source cannot be given together"},
      {{"/T:30", "--tape", "C60"}, {"cd"}, 2, "/T: and --tape cannot be given together"},
      {{"--tape", "C95"}, {"cd"}, 2,
       "option '--tape' needs a tape (C46, C60, C64, C70, C74, C80, C90, C100, C110, C120) or the minutes of one "
       "side (45, 46:15)"},
      {{}, {"cd", "notes.bin"}, 1, "DIR/notes.bin: not a kind of source dubsort reads"},
      {{}, {"empty"}, 1, "DIR/empty: no tracks in it"},
      {{}, {"fifty.m3u", "cd", "fifty.m3u"}, 1, "102 tracks in the sources; at most 99 can be planned at once"},
      {{}, {"cd", "gone.m3u"}, 1, "DIR/gone.m3u:3: missing.flac: no such file"},
      {{"--card", "card.png"}, {"cd"}, 2, "option '--card' needs a file name ending in .pdf or .svg"},
      {{"--card-paper", "a5"}, {"cd"}, 2, "option '--card-paper' needs a4 or letter"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.sources));
    const RunResult run = Run("", c.options, c.sources);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "") << "something was drawn";
    std::string message = c.message;
    if (message.starts_with("DIR/")) message = folder / message.substr(4);
    EXPECT_EQ(run.err, "dubsort: " + message + "\n" + (c.status == 2 ? "Try 'dubsort --help'.\n" : ""));
  }
}

TEST_F(SourcesBatchRun, AWordThatNamesNothingIsIgnoredWithAWarning) {
  const RunResult run = Run("0\r\r\r\r", {"/T:30", "Albm"}, {});
  EXPECT_EQ(run.status, 0);  // the drive is asked as ever: 0, and no track typed
  EXPECT_EQ(run.err, "dubsort: ignoring 'Albm': no such file or folder\n");
}

}  // namespace
}  // namespace dubsort::e2e
