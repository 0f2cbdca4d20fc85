// Disc images and rips read through the host's drives, with the files made
// here: sparse binary files (only their size matters), WAV and FLAC files of
// silence or a tone, Nero images byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "acquire/places/disc_reader.h"
#include "acquire/places/flac_cue.h"
#include "acquire/places/host_track_files.h"
#include "formats/nrg_check.h"
#include "host_fixtures.h"
#include "nrg_fixtures.h"
#include "formats/text_fixtures.h"
#include "support/test_program.h"

#if DUBSORT_TEST_AUDIO
#include "audio_fixtures.h"
#endif
#if DUBSORT_TEST_FLAC
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#endif

namespace dubsort::testing {
namespace {

namespace fs = std::filesystem;

void WriteSectors(const std::string& path, std::int64_t sectors, std::int64_t extra_bytes = 0) {
  WriteFile(path, "");
  fs::resize_file(path, static_cast<std::uintmax_t>(sectors * 2352 + extra_bytes));
}

// The lengths the track table holds, as m:ss.hh.
std::vector<std::string> Shown(HostRun& run) {
  std::vector<std::string> lengths;
  for (int n = 1; n <= run.state().TrackCount; ++n) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", run.state().TrackMinutes[n], run.state().TrackSeconds[n],
                  run.state().TrackHundredths[n]);
    lengths.emplace_back(text);
  }
  return lengths;
}

using Lengths = std::vector<std::string>;

TEST(DiscImage, ACueSheetWithSeveralBinaryFilesOfOtherNames) {
  TempFolder folder;
  // Regression: a multi-file sheet, and FILEs naming a .bin of another name
  // than the sheet's or an .img, showed 0:00 or were refused.
  WriteFile(folder / "album.cue",
            "FILE \"Track 1.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "FILE \"second.img\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n");
  WriteSectors(folder / "Track 1.bin", (3 * 60 + 10) * 75 + 30);
  WriteSectors(folder / "second.img", 150 + 45 * 75);
  HostRun run(MapDrive('D', folder / "album.cue"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"3:12.40", "0:45.00"}));
  EXPECT_EQ(ScreenText(run.console.screen()), "Accessing CD-ROM...");
}

// Regression: a mixed-case "Disc.Cue", a byte order mark, CRLF and a POSTGAP
// line were refused.
TEST(DiscImage, NamesInAnyCaseFromTheSheetsOwnFolder) {
  TempFolder folder;
  fs::create_directory(folder / "Images");
  WriteFile(folder / "Images/Disc.Cue",
            "\xEF\xBB\xBF" "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
            "    POSTGAP 00:02:00\r\n"
            "FILE \"C:\\Rips\\Extra\\Bonus.BIN\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n");
  WriteSectors(folder / "Images/DISC.BIN", 60 * 75);
  WriteSectors(folder / "Images/bonus.bin", 30 * 75);
  // Started elsewhere: names are the sheet folder's, not the current one's.
  HostRun run(MapDrive('D', folder / "Images/Disc.Cue"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"1:02.00", "0:30.00"}));
}

TEST(DiscImage, ATitleOfTheSheetGoesWithItsTrack) {
  TempFolder folder;
  WriteFile(folder / "a.cue",
            "PERFORMER \"The Band\"\nFILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Opening\"\n"
            "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Closing\"\n    PERFORMER \"Guest\"\n"
            "    INDEX 01 00:10:00\n");
  WriteSectors(folder / "a.bin", 20 * 75);
  HostRun run(MapDrive('D', folder / "a.cue"));
  EXPECT_EQ(run.Read(), 75);
  ASSERT_EQ(run.state().TrackCount, 2);
  EXPECT_EQ(run.program.track_details[1].title, "Opening");
  EXPECT_EQ(run.program.track_details[1].artist, "The Band");
  EXPECT_EQ(run.program.track_details[2].title, "Closing");
  EXPECT_EQ(run.program.track_details[2].artist, "Guest");
  EXPECT_EQ(run.program.track_details[2].path, "a.bin");
}

// Regression: every track of a .toc with one file per track but the last
// showed as 0:00, a last FILE without a length showed the whole file, a
// START on the last track was added to it, and relative names were taken
// from the current folder.
TEST(DiscImage, ACdrdaoTocWithRelativeNames) {
  TempFolder folder;
  WriteFile(folder / "per_track.toc",
            "CD_DA\nTRACK AUDIO\nFILE \"01.bin\" 0\nTRACK AUDIO\nFILE \"02.bin\" 0\nTRACK AUDIO\nFILE \"03.bin\" 0\n");
  WriteSectors(folder / "01.bin", 10 * 75);
  WriteSectors(folder / "02.bin", 20 * 75);
  WriteSectors(folder / "03.bin", 30 * 75);
  WriteFile(folder / "converted.toc",
            "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:20:00\nTRACK AUDIO\nFILE \"disc.bin\" 00:20:00\nSTART 00:02:00\n");
  WriteSectors(folder / "disc.bin", 30 * 75);
  struct Case {
    const char* toc;
    Lengths lengths;
  };
  const Case cases[] = {{"per_track.toc", {"0:10.00", "0:20.00", "0:30.00"}},
                        {"converted.toc", {"0:22.00", "0:08.00"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toc);
    HostRun run(MapDrive('D', folder / c.toc));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(Shown(run), c.lengths);
  }
}

TEST(DiscImage, ACloneCdImageWithTwoSessions) {
  TempFolder folder;
  WriteFile(folder / "extra.ccd",
            "[CloneCD]\nVersion=3\n[Disc]\nTocEntries=4\nSessions=2\n"
            "[Entry 0]\nSession=1\nPoint=0xa2\nPLBA=30000\n[Entry 1]\nSession=1\nPoint=0x01\nControl=0x00\nPLBA=0\n"
            "[Entry 2]\nSession=1\nPoint=0x02\nControl=0x00\nPLBA=15000\n"
            "[Entry 3]\nSession=2\nPoint=0xa2\nPLBA=50000\n[Entry 4]\nSession=2\nPoint=0x03\nControl=0x04\nPLBA=41400\n"
            "[TRACK 1]\nMODE=0\nINDEX 1=0\n[TRACK 2]\nMODE=0\nINDEX 1=15000\n[TRACK 3]\nMODE=2\nINDEX 1=41400\n");
  WriteSectors(folder / "EXTRA.IMG", 50000 - 11400);
  HostRun run(MapDrive('D', folder / "extra.ccd"));
  EXPECT_EQ(run.Read(), 75);
  // 15,000 sectors each: 3:20.00; the second not the 5:52 up to the data track.
  EXPECT_EQ(Shown(run), (Lengths{"3:20.00", "3:20.00"}));
  // Without its .img the image cannot be read.
  fs::remove(folder / "EXTRA.IMG");
  HostRun without(MapDrive('D', folder / "extra.ccd"));
  EXPECT_EQ(without.Read(), 72);
}

TEST(DiscImage, DataFirstOrLastAsOnTheDisc) {
  TempFolder folder;
  WriteFile(folder / "first.cue",
            "FILE \"d.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:20:00\n");
  WriteFile(folder / "last.cue",
            "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:20:00\n");
  WriteSectors(folder / "d.bin", 40 * 75);
  HostRun first(MapDrive('D', folder / "first.cue"));
  EXPECT_EQ(first.Read(), 75);
  EXPECT_EQ(first.state().TrackCount, 0);
  HostRun last(MapDrive('D', folder / "last.cue"));
  EXPECT_EQ(last.Read(), 75);
  EXPECT_EQ(Shown(last), (Lengths{"0:20.00"}));
}

// A refused image ends the reading with 72 and says why: the image, the
// line and what is wrong, told once the terminal is given back.
TEST(DiscImage, WhatCannotBeRightIsRefusedWithItsReason) {
  TempFolder folder;
  WriteSectors(folder / "short.bin", 10 * 75);
  struct Case {
    const char* image;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"past_end.cue",
       "FILE \"short.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:20:00\n",
       ":5: INDEX 01 at 00:20:00 lies past the end of short.bin (00:10:00)"},
      {"no_start.cue",
       "FILE \"short.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:05:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n",
       ":5: track 02 starts at 00:05:00, not after track 01 at 00:05:00"},
      {"missing.cue", "FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       ":1: gone.wav: not found beside the sheet"},
      {"missing.toc", "CD_DA\nTRACK AUDIO\nFILE \"gone.bin\" 0\n", ":3: gone.bin: not found beside the sheet"},
      {"past_end.toc", "CD_DA\nTRACK AUDIO\nFILE \"short.bin\" 0 00:20:00\n",
       ":3: 00:20:00 from 00:00:00 runs past the end of short.bin (00:10:00)"},
      {"garbage.ccd", "not a CloneCD file\n", ":1: not a CloneCD file: no key=value"},
      {"empty.cue", "", ": no TRACK: this is no cue sheet"},
      {"folder.cue", "FILE \"sub\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", ":1: sub: not a regular file"},
  };
  fs::create_directory(folder / "sub");
  WriteSectors(folder / "garbage.img", 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    WriteFile(folder / c.image, c.text);
    HostRun run(MapDrive('D', folder / c.image));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.state().TrackCount, 0);
    EXPECT_EQ(run.program.refusal, folder / c.image + c.reason);
  }
  // A sheet too large to be one, and a .ccd without its .img.
  WriteFile(folder / "large.cue", std::string((1 << 20) + 1, ' '));
  WriteFile(folder / "lonely.ccd", "[CloneCD]\nVersion=3\n[TRACK 1]\nMODE=0\nINDEX 1=0\n");
  for (const auto& [image, reason] :
       {std::pair{"large.cue", ": 1048577 bytes, more than any sheet (at most 1048576)"},
        {"lonely.ccd", ": lonely.img: not found beside the sheet"}}) {
    SCOPED_TRACE(image);
    HostRun run(MapDrive('D', folder / image));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.program.refusal, folder / image + reason);
  }
}

// Regression (a planted fault went unnoticed): the files of an image named
// by a bare name, from the folder it is in, are that folder's.
TEST(DiscImage, AnImageNamedByABareNameFromItsOwnFolder) {
  TempFolder folder;
  WriteSectors(folder / "album.bin", 20 * 75);
  WriteFile(folder / "album.cue", "FILE \"album.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteFile(folder / "album.toc", "CD_DA\nTRACK AUDIO\nFILE \"album.bin\" 0\n");
  WriteFile(folder / "album.ccd", "[CloneCD]\nVersion=3\n[TRACK 1]\nMODE=0\nINDEX 1=0\n");
  WriteSectors(folder / "album.img", 20 * 75);
  std::vector<std::string> images = {"album.cue", "album.toc", "album.ccd"};
  if (HostReadsDiscs()) {
    WriteFile(folder / "album.nrg", AudioNrg({0}, 20 * 75));
    images.emplace_back("album.nrg");
  }
  const InFolder there(folder.path());
  for (const std::string& image : images) {
    SCOPED_TRACE(image);
    HostRun run(MapDrive('D', image));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(Shown(run), (Lengths{"0:20.00"}));
  }
}

// An absolute name that is there is that file, whatever the sheet's folder
// or the current one hold; one that is not there is looked for beside the
// sheet, never in the current folder. A drive path from the machine the
// sheet was made on is found by its last parts, the most of them first.
TEST(DiscImage, AbsoluteAndDriveNamesOfAnotherMachine) {
  TempFolder sheet, elsewhere, current;
  WriteSectors(elsewhere / "x.bin", 20 * 75);
  WriteSectors(sheet / "x.bin", 30 * 75);
  WriteSectors(current / "x.bin", 40 * 75);
  fs::create_directory(sheet / "Album");
  WriteSectors(sheet / "Album/DISC.BIN", 50 * 75);
  WriteSectors(sheet / "disc.bin", 60 * 75);
  const InFolder there(current.path());
  struct Case {
    const char* what;
    std::string name;
    Lengths lengths;
  };
  const Case cases[] = {
      {"an absolute name that is there", elsewhere / "x.bin", {"0:20.00"}},
      {"an absolute name that is not there", elsewhere / "gone/x.bin", {"0:30.00"}},
      {"a drive path", "C:\\Rips\\Album\\disc.bin", {"0:50.00"}},
      {"a drive path whose folder is not beside the sheet", "C:\\Rips\\Other\\disc.bin", {"1:00.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(sheet / "a.cue", "FILE \"" + c.name + "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    HostRun run(MapDrive('D', sheet / "a.cue"));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(Shown(run), c.lengths);
  }
}

// Regression: a sheet in UTF-16 was refused; one in Windows-1252 named its
// files in bytes that are no UTF-8, and showed its titles as "Caf?".
TEST(DiscImage, SheetsInTheEncodingsOfWindows) {
  TempFolder folder;
  WriteSectors(folder / "Caf\xC3\xA9.bin", 20 * 75);  // as this machine names it
  WriteSectors(folder / "\xC9t\xE9.bin", 30 * 75);      // as Windows wrote it
  WriteFile(folder / "utf16.cue", testing::Utf16(u"FILE \"Caf\u00e9.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
                                                 u"    TITLE \"Caf\u00e9 \u266b\"\r\n    INDEX 01 00:00:00\r\n",
                                                 false));
  WriteFile(folder / "windows.cue", "FILE \"Caf\xE9.bin\" BINARY\n  TRACK 01 AUDIO\n    TITLE \"Caf\xE9\"\n"
                                    "    INDEX 01 00:00:00\nFILE \"\xC9t\xE9.bin\" BINARY\n  TRACK 02 AUDIO\n"
                                    "    INDEX 01 00:00:00\n");
  HostRun utf16(MapDrive('D', folder / "utf16.cue"));
  EXPECT_EQ(utf16.Read(), 75);
  EXPECT_EQ(Shown(utf16), (Lengths{"0:20.00"}));
  EXPECT_EQ(utf16.program.track_details[1].title, "Caf\xC3\xA9 \xE2\x99\xAB");
  HostRun windows(MapDrive('D', folder / "windows.cue"));
  EXPECT_EQ(windows.Read(), 75);
  EXPECT_EQ(Shown(windows), (Lengths{"0:20.00", "0:30.00"}));
  EXPECT_EQ(windows.program.track_details[1].title, "Caf\xC3\xA9");
}

// Regression (a planted fault went unnoticed): every source's track of more
// minutes than the track table holds is refused, never shown wrapped.
TEST(DiscImage, ATrackOfMoreThan32767MinutesIsRefused) {
  TempFolder folder;
  WriteSectors(folder / "a.bin", 1);
  // 32767 minutes and a frame fit; a minute more does not.
  const std::string kCue = "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                           "    POSTGAP 9999:00:00\n    POSTGAP 9999:00:00\n    POSTGAP 9999:00:00\n";
  WriteFile(folder / "fits.cue", kCue + "    POSTGAP 2770:00:00\n");
  WriteFile(folder / "long.cue", kCue + "    POSTGAP 2771:00:00\n");
  WriteFile(folder / "long.toc", "CD_DA\nTRACK AUDIO\nSILENCE 9999:00:00\nSILENCE 9999:00:00\nSILENCE 9999:00:00\n"
                                 "SILENCE 2771:00:00\n");
  WriteFile(folder / "long.ccd", "[CloneCD]\nVersion=3\n[TRACK 1]\nMODE=0\nINDEX 1=0\n");
  WriteSectors(folder / "long.img", std::int64_t{32768} * 60 * 75);  // sparse: 346 GB of nothing
  HostRun fits(MapDrive('D', folder / "fits.cue"));
  EXPECT_EQ(fits.Read(), 75);
  EXPECT_EQ(Shown(fits), (Lengths{"32767:00.01"}));
  for (const char* image : {"long.cue", "long.toc", "long.ccd"}) {
    SCOPED_TRACE(image);
    HostRun run(MapDrive('D', folder / image));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.state().TrackCount, 0);
    EXPECT_EQ(run.program.refusal, "track 1 is longer than 32767 minutes");
  }
}

TEST(DiscImage, AFolderWithOneCueSheetIsReadThroughIt) {
  TempFolder folder;
  WriteFile(folder / "album.cue",
            "FILE \"album.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n");
  WriteSectors(folder / "album.bin", 90 * 75);
  WriteFile(folder / "album.log", "ripped\n");
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"1:00.00", "0:30.00"}));
  // A sheet naming a file outside the folder is not the folder's disc.
  TempFolder other;
  fs::create_directory(other / "sub");
  WriteFile(other / "x.cue", "FILE \"sub/x.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteSectors(other / "sub/x.bin", 75);
  HostRun outside(MapDrive('D', other.path()));
  EXPECT_EQ(outside.Read(), 75);
  EXPECT_EQ(outside.state().TrackCount, 0);
}

TEST(DiscImage, AFolderOfTrackFilesIsReadAsBeforeWhateverCueSheetItHolds) {
  TempFolder folder;
  WriteFile(folder / "TRACK01.CDA", TrackBytes(1, 2, 3));
  WriteFile(folder / "disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteSectors(folder / "disc.bin", 600 * 75);
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"1:02.04"}));
}

// ---- Nero images: the structure check before libcdio ----

std::string CheckNrg(const std::string& image) {
  const std::size_t tail = std::min(image.size(), kNrgTailBytes);
  const Refusal refusal =
      CheckNrgStructure(static_cast<std::int64_t>(image.size()), std::string_view(image).substr(image.size() - tail));
  return std::to_string(refusal.code) + ": " + refusal.text;
}

// Well-formed images of each list the library reads, the track modes it
// knows in each, and the audio tracks it finds in them.
struct WellFormedNrg {
  const char* what;
  std::string image;
  int audio_tracks;
};

std::vector<WellFormedNrg> WellFormedNrgImages() {
  return {
      {"CUEX (version 2)", AudioNrg({0, 750}, 1500), 2},
      {"ETNF of audio (version 1)", EtnfNrg({750, 600}), 2},
      {"ETNF of mode 3", EtnfNrg({75, 75}, 3), 0},
      {"ETNF of mode 6", EtnfNrg({75}, 6), 0},
      {"ETNF of mode 0x20", EtnfNrg({75}, 0x20), 0},
      {"ETNF of mode 0", EtnfNrg({75}, 0), 0},
      {"CUES (version 1)", CuesNrg({{0, 100}, {300, 50}}), 0},
  };
}

TEST(NrgCheck, PassesWellFormedImages) {
  for (const WellFormedNrg& c : WellFormedNrgImages()) EXPECT_EQ(CheckNrg(c.image), "0: ") << c.what;
}

// Regression: two of five corrupt images made by hand crashed the reader
// inside libcdio, its assertion silenced. Those five come first.
struct CorruptNrg {
  const char* what;
  std::string image;
  std::string reason;
};

std::vector<CorruptNrg> CorruptNrgImages() {
  const std::string good = AudioNrg({0, 750}, 1500);
  auto with_chunks = [](const std::string& chunks) { return NrgVersion2(1500, chunks + NrgChunk("END!", "")); };
  const std::string etnf_data(2000 * 2352, '\0');
  auto etnf = [&](const std::string& list) { return NrgVersion1(etnf_data, NrgChunk("ETNF", list) + NrgChunk("END!", "")); };
  auto cues = [](const std::vector<std::pair<std::int32_t, std::int32_t>>& tracks, std::size_t data) {
    return NrgVersion1(std::string(data, '\0'), NrgChunk("CUES", CuesList(tracks)) + NrgChunk("END!", ""));
  };
  return {
      {"footer offset past the end", good.substr(0, good.size() - 8) + BigEndian(good.size() * 2, 8),
       "its footer points past the end of the image"},
      {"cut in half", good.substr(0, good.size() / 2), "no Nero footer (NERO or NER5) at its end"},
      {"chunk length past the footer", with_chunks("CUEX" + BigEndian(5000, 4) + CuexList({0, 750}, 1500)),
       "CUEX of 5000 bytes runs past the footer"},
      {"an empty CUES list", with_chunks(NrgChunk("CUES", "")), "CUES of 0 bytes: no list of a lead-in and whole tracks"},
      {"DAOX before its track list", with_chunks(NrgChunk("DAOX", DaoxData(2)) + NrgChunk("CUEX", CuexList({0, 750}, 1500))),
       "DAOX before the track list"},
      {"no END! chunk", NrgVersion2(1500, NrgChunk("CUEX", CuexList({0, 750}, 1500))),
       "its chunks end without an END! chunk"},
      {"a CUEX list whose lead-in is not at -150",
       with_chunks(NrgChunk("CUEX", CuexList({0, 750}, 1500).replace(4, 4, BigEndian(0, 4)))),
       "CUEX: the lead-in is not at -150"},
      {"track starts that do not increase", with_chunks(NrgChunk("CUEX", CuexList({750, 750}, 1500))),
       "CUEX track 1: ends at 750, not after its start"},
      {"a CUEX track past the image's data", with_chunks(NrgChunk("CUEX", CuexList({0, 750}, 1600))),
       "CUEX track 2: ends past the image's data"},
      {"a DAOX too short for its tracks",
       with_chunks(NrgChunk("CUEX", CuexList({0, 750}, 1500)) + NrgChunk("DAOX", DaoxData(1))),
       "DAOX of 64 bytes, too short for 2 tracks"},
      {"two track lists", with_chunks(NrgChunk("CUEX", CuexList({0}, 1500)) + NrgChunk("ETNF", "")),
       "a second track list, ETNF"},
      {"SINF of 3 bytes", with_chunks(NrgChunk("CUEX", CuexList({0}, 1500)) + NrgChunk("SINF", "abc")),
       "SINF of 3 bytes, not 4"},
      {"an ETNF track of part of a block", EtnfNrg({750}).replace(750 * 2352 + 12, 4, BigEndian(1000, 4)),
       "ETNF track 1: 1000 bytes, no whole number of its 2352-byte blocks"},
      {"overlapping ETNF tracks", etnf(EtnfEntry(0, 1000 * 2352, 7, 0) + EtnfEntry(500 * 2352, 500 * 2352, 7, 500)),
       "ETNF track 2: overlaps the track before"},
      {"an ETNF track whose sector is not at its offset", etnf(EtnfEntry(0, 100 * 2352, 7, 5)),
       "ETNF track 1: sector 5 does not lie at its offset 0"},
      {"an ETNF track past the image's data", etnf(EtnfEntry(0, 2001 * 2352, 7, 0)),
       "ETNF track 1: runs past the image's data"},
      {"an ETNF mode the library does not read", etnf(EtnfEntry(0, 2352, 5, 0)),
       "ETNF track 1: mode 5 is none the library reads"},
      {"mode 6 in an ETN2 list",
       with_chunks(NrgChunk("ETN2", BigEndian(0, 8) + BigEndian(2336, 8) + BigEndian(6, 4) + BigEndian(0, 4) +
                                        BigEndian(0, 8))),
       "ETN2 track 1: mode 6 is none the library reads"},
      {"a CUES pair of two tracks", cues({{0, 100}}, 100000).replace(100000 + 8 + 16 + 1, 1, "\x05"),
       "CUES track 1: index 0 and index 1 of different tracks"},
      {"a CUES track of no length", cues({{0, 0}}, 100000), "CUES track 1: of no length"},
      {"CUES starts that do not increase", cues({{300, 10}, {300, 10}}, 2000000),
       "CUES track 2: starts at 300, not after the track before"},
      {"a CUES track past the image's data", cues({{0, 100}}, (150 + 200) * 2336 - 1),
       "CUES track 1: ends past the image's data"},
      {"no footer", std::string(5000, '\0'), "no Nero footer (NERO or NER5) at its end"},
      {"empty", "", "too short for a Nero image"},
      {"only a footer", std::string(4, '\0') + "NERO" + BigEndian(0, 4), "its chunks end without an END! chunk"},
      {"no track list", with_chunks(NrgChunk("SINF", BigEndian(1, 4))), "no track list (CUES, CUEX, ETNF or ETN2)"},
  };
}

TEST(NrgCheck, RefusesCorruptImages) {
  for (const CorruptNrg& c : CorruptNrgImages()) EXPECT_EQ(CheckNrg(c.image), "72: " + c.reason) << c.what;
}

class NrgImage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HostReadsDiscs()) GTEST_SKIP() << "built without libcdio: no Nero images";
  }
  TempFolder folder;
};

TEST_F(NrgImage, AWellFormedImageIsReadThroughLibcdio) {
  WriteFile(folder / "disc.nrg", AudioNrg({0, 750}, 1500 + 375));
  HostRun run(MapDrive('D', folder / "disc.nrg"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"0:10.00", "0:15.00"}));
}

// Every image the check lets through, the library reads: audio tracks as
// tracks, data tracks as none.
TEST_F(NrgImage, EveryListTheCheckPassesIsRead) {
  for (const WellFormedNrg& c : WellFormedNrgImages()) {
    SCOPED_TRACE(c.what);
    WriteFile(folder / "disc.nrg", c.image);
    HostRun run(MapDrive('D', folder / "disc.nrg"));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(run.state().TrackCount, c.audio_tracks);
  }
}

TEST_F(NrgImage, CorruptImagesAreAnUnknownMediumNeverACrash) {
  for (const CorruptNrg& c : CorruptNrgImages()) {
    SCOPED_TRACE(c.what);
    WriteFile(folder / "bad.nrg", c.image);
    HostRun run(MapDrive('D', folder / "bad.nrg"));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.state().TrackCount, 0);
  }
}

// Regression (fuzzing): libcdio frees a CD-Text it cannot parse twice. The
// child process that reads the image dies of it; the image is refused.
TEST_F(NrgImage, CdTextTheLibraryCannotParseIsRefused) {
  const std::string garbage = std::string{'\x80', '\0', '\0', '\0'} + "Title" + std::string(9, '\0');
  WriteFile(folder / "text.nrg", NrgVersion2(1500, NrgChunk("CUEX", CuexList({0}, 1500)) + NrgChunk("DAOX", DaoxData(1)) +
                                                       NrgChunk("CDTX", garbage) + NrgChunk("END!", "")));
  DiscTable disc;
  EXPECT_EQ(ReadNrgTable(folder / "text.nrg", disc), 72);
}

#if DUBSORT_TEST_AUDIO
// Regression: the most common rip of all, one audio file with a .cue, was
// refused (72).
TEST(DiscImage, AWavAndACueSheet) {
  TempFolder folder;
  // 44.1 kHz: 588 samples a frame; 100 samples more make one frame more.
  ASSERT_TRUE(WriteSound(folder / "Album.wav", kWav, 44100, 588 * (20 * 75) + 100));
  WriteFile(folder / "album.cue",
            "TITLE \"Album\"\nFILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 00:11:00\n    INDEX 01 00:12:00\n");
  HostRun run(MapDrive('D', folder / "album.cue"));
  EXPECT_EQ(run.Read(), 75);
  // Track 2: 8 s and one frame.
  EXPECT_EQ(Shown(run), (Lengths{"0:12.00", "0:08.01"}));
  EXPECT_EQ(run.program.track_details[2].title, "Two");
  // The folder of the rip reads the same through its one sheet.
  HostRun folder_run(MapDrive('D', folder.path()));
  EXPECT_EQ(folder_run.Read(), 75);
  EXPECT_EQ(Shown(folder_run), (Lengths{"0:12.00", "0:08.01"}));
}

TEST(DiscImage, ASheetNamingTheWavItsFlacWasMadeFrom) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "Album.flac", kFlac, 44100, 588 * (9 * 75)));
  WriteFile(folder / "album.cue",
            "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
  for (const std::string& place : {folder / "album.cue", folder.path().string()}) {
    SCOPED_TRACE(place);
    HostRun run(MapDrive('D', place));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(Shown(run), (Lengths{"0:04.00", "0:05.00"}));
  }
}

// Regression: "album.wav" found "album-live.flac" and "album.live.flac",
// files of another name.
TEST(DiscImage, AConvertedFileHasTheSameNameButForItsExtension) {
  TempFolder folder;
  for (const char* name : {"album-live.flac", "albums.flac", "album.live.flac", "xalbum.flac"}) {
    ASSERT_TRUE(WriteSound(folder / name, kFlac, 44100, 44100));
  }
  WriteFile(folder / "album.flac.txt", "notes");
  WriteFile(folder / "album.cue", "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  HostRun near_misses(MapDrive('D', folder / "album.cue"));
  EXPECT_EQ(near_misses.Read(), 72);
  EXPECT_EQ(near_misses.program.refusal, folder / "album.cue" + ":1: album.wav: not found beside the sheet");
  ASSERT_TRUE(WriteSound(folder / "ALBUM.Flac", kFlac, 44100, 44100 * 3));
  HostRun converted(MapDrive('D', folder / "album.cue"));
  EXPECT_EQ(converted.Read(), 75);
  EXPECT_EQ(Shown(converted), (Lengths{"0:03.00"}));
}

// A CD-Extra rip: the data track's INDEX 01 lies past the end of the WAV of
// the audio session, or its file was never ripped. The audio is the disc.
TEST(DiscImage, ACdExtraRipOfItsAudioAlone) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "album.wav", kWav, 44100, 44100 * 12, "", "", true));
  const std::string kAudio =
      "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n";
  WriteFile(folder / "past_end.cue", kAudio + "  TRACK 03 MODE1/2352\n    INDEX 01 02:44:00\n");
  WriteFile(folder / "not_ripped.cue", kAudio + "FILE \"data.bin\" BINARY\n  TRACK 03 MODE1/2352\n    INDEX 01 00:00:00\n");
  for (const char* sheet : {"past_end.cue", "not_ripped.cue"}) {
    SCOPED_TRACE(sheet);
    HostRun run(MapDrive('D', folder / sheet));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(Shown(run), (Lengths{"0:05.00", "0:07.00"}));
    EXPECT_EQ(run.program.refusal, "");
  }
  // The rip's folder is read through its sheet, though the data was never ripped.
  std::filesystem::remove(folder / "past_end.cue");
  HostRun rip(MapDrive('D', folder.path()));
  EXPECT_EQ(rip.Read(), 75);
  EXPECT_EQ(Shown(rip), (Lengths{"0:05.00", "0:07.00"}));
}

TEST(DiscImage, AFolderWithSeveralOrABrokenCueSheetIsReadAsAudioFiles) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "1 first.wav", kWav, 44100, 44100 * 3));
  ASSERT_TRUE(WriteSound(folder / "2 second.wav", kWav, 44100, 44100 * 4));
  WriteFile(folder / "broken.cue", "FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  HostRun broken(MapDrive('D', folder.path()));
  EXPECT_EQ(broken.Read(), 75);
  EXPECT_EQ(Shown(broken), (Lengths{"0:03.00", "0:04.00"}));
  WriteFile(folder / "broken.cue", "FILE \"1 first.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteFile(folder / "other.cue", "FILE \"2 second.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  HostRun several(MapDrive('D', folder.path()));
  EXPECT_EQ(several.Read(), 75);
  EXPECT_EQ(Shown(several), (Lengths{"0:03.00", "0:04.00"}));
}

TEST(DiscImage, AFlacAndACueSheetAtAnotherRate) {
  TempFolder folder;
  // 48 kHz: 640 samples a frame.
  ASSERT_TRUE(WriteSound(folder / "album.flac", kFlac, 48000, 640 * (15 * 75)));
  WriteFile(folder / "album.cue",
            "FILE \"album.flac\" FLAC\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
  HostRun run(MapDrive('D', folder / "album.cue"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"0:05.00", "0:10.00"}));
}
#endif

#if DUBSORT_TEST_FLAC
// A FLAC file of stereo silence with a CUESHEET block, made by libFLAC.
struct FlacWithCueSheet {
  unsigned rate = 44100;
  FLAC__uint64 samples = 0;                // encoded
  std::vector<FLAC__uint64> starts = {};   // of the tracks, in samples; none: no CUESHEET block
  FLAC__uint64 lead_out = 0;               // in samples; the samples encoded when 0
  std::optional<FLAC__uint64> stated = {};  // the total STREAMINFO is made to say, when not the encoded one
  std::string tag = "";                    // a CUESHEET tag's text, when given
};

// Writes it to `path`. STREAMINFO's total is patched afterwards where the
// row wants another (0, as a pipe leaves it, or more than a test can
// encode): libFLAC itself writes the count it encoded.
bool WriteFlac(const std::string& path, const FlacWithCueSheet& flac) {
  const bool cd = flac.rate == 44100;
  FLAC__StreamMetadata* sheet = FLAC__metadata_object_new(FLAC__METADATA_TYPE_CUESHEET);
  sheet->data.cue_sheet.is_cd = cd;
  sheet->data.cue_sheet.lead_in = cd ? 2 * flac.rate : 0;
  for (std::size_t i = 0; i <= flac.starts.size(); ++i) {
    FLAC__metadata_object_cuesheet_insert_blank_track(sheet, static_cast<unsigned>(i));
    auto& track = sheet->data.cue_sheet.tracks[i];
    const bool lead_out = i == flac.starts.size();
    track.number = lead_out ? (cd ? 170 : 255) : static_cast<FLAC__byte>(i + 1);
    track.offset = lead_out ? (flac.lead_out ? flac.lead_out : flac.samples) : flac.starts[i];
    if (!lead_out) {
      FLAC__metadata_object_cuesheet_track_insert_blank_index(sheet, static_cast<unsigned>(i), 0);
      track.indices[0].number = 1;
    }
  }
  std::vector<FLAC__StreamMetadata*> blocks{sheet};
  if (flac.starts.empty()) {
    FLAC__metadata_object_delete(sheet);
    blocks.clear();
  }
  if (!flac.tag.empty()) {
    FLAC__StreamMetadata* comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, "CUESHEET", flac.tag.c_str());
    FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false);
    blocks.push_back(comments);
  }
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, 2);
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, flac.rate);
  FLAC__stream_encoder_set_total_samples_estimate(encoder, flac.samples);
  FLAC__stream_encoder_set_metadata(encoder, blocks.data(), static_cast<unsigned>(blocks.size()));
  bool ok = FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  std::vector<FLAC__int32> silence(2 * 4096, 0);
  for (FLAC__uint64 done = 0; ok && done < flac.samples;) {
    const auto count = static_cast<unsigned>(std::min<FLAC__uint64>(4096, flac.samples - done));
    ok = FLAC__stream_encoder_process_interleaved(encoder, silence.data(), count);
    done += count;
  }
  ok = FLAC__stream_encoder_finish(encoder) && ok;
  FLAC__stream_encoder_delete(encoder);
  for (FLAC__StreamMetadata* block : blocks) FLAC__metadata_object_delete(block);
  if (!ok || !flac.stated) return ok;
  // STREAMINFO is the first block: its total is the low 36 bits of the 8
  // bytes after the block and frame sizes, at byte 18 of the file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  char fields[8];
  file.seekg(18);
  file.read(fields, 8);
  std::uint64_t packed = 0;
  for (const char byte : fields) packed = packed << 8 | static_cast<unsigned char>(byte);
  packed = (packed & ~0xfffffffffULL) | (*flac.stated & 0xfffffffffULL);
  for (int i = 7; i >= 0; --i, packed >>= 8) fields[i] = static_cast<char>(packed & 0xff);
  file.seekp(18);
  file.write(fields, 8);
  return static_cast<bool>(file.flush());
}

TEST(DiscImage, AFlacFileWithAnEmbeddedCueSheet) {
  TempFolder folder;
  ASSERT_TRUE(WriteFlac(folder / "album.flac",
                        {.samples = 44100 * 20,
                         .starts = {0, 588 * 7 * 75, 588 * (12 * 75 + 30)},
                         .tag = "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    TITLE \"Song\"\n    INDEX 01 00:07:00\n"
                                "  TRACK 03 AUDIO\n    TITLE \"Outro\"\n    INDEX 01 00:12:30\n"}));
  HostRun run(MapDrive('D', folder / "album.flac"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"0:07.00", "0:05.40", "0:07.60"}));
  EXPECT_EQ(run.program.track_details[3].title, "Outro");
}

// Every bound in samples at the stream's own rate: the starts in CD frames
// with a part of a frame dropped, the lead-out with a part counted whole.
TEST(DiscImage, FlacCueSheetsAtTheRatesAFlacMayHave) {
  struct Case {
    FlacWithCueSheet flac;
    Lengths shown;
  };
  const Case cases[] = {
      {{.rate = 1, .samples = 25, .starts = {0, 10}}, {"0:10.00", "0:15.00"}},
      // 7.0066 s: frame 525; the lead-out at 12.000125 s: frame 901.
      {{.rate = 8000, .samples = 8000 * 12 + 1, .starts = {0, 8000 * 7 + 53}}, {"0:07.00", "0:05.01"}},
      {{.rate = 44100, .samples = 44100 * 20, .starts = {0, 588 * 7 * 75}}, {"0:07.00", "0:13.00"}},
      // 2559 samples are less than a frame (2560) past 3 s.
      {{.rate = 192000, .samples = 192000 * 8, .starts = {0, 192000 * 3 + 2559}}, {"0:03.00", "0:05.00"}},
      // STREAMINFO without a count: libFLAC counts the stream.
      {{.rate = 8000, .samples = 8000 * 12 + 1, .starts = {0, 8000 * 7 + 53}, .stated = 0}, {"0:07.00", "0:05.01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flac.rate);
    TempFolder folder;
    ASSERT_TRUE(WriteFlac(folder / "album.flac", c.flac));
    HostRun run(MapDrive('D', folder / "album.flac"));
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(Shown(run), c.shown);
  }
}

// Regression: at 1 Hz a track of 2^32 + 10 s showed as 0:10, its frames
// cast to 32 bits; at any rate a bound held only at 44.1 kHz.
TEST(DiscImage, FlacCueSheetsThatCannotBeADiscAreRefusedWithTheirReasons) {
  constexpr FLAC__uint64 kLong = (FLAC__uint64{1} << 32) + 10;
  struct Case {
    const char* what;
    FlacWithCueSheet flac;
    std::string reason;
  };
  const Case cases[] = {
      {"a track longer than a disc can hold",
       {.rate = 1, .samples = 30, .starts = {0, 10}, .lead_out = kLong, .stated = kLong},
       "its last track ends at 71582788:26.00, beyond the longest track a disc can hold"},
      {"a lead-out past the stream's end", {.rate = 8000, .samples = 8000 * 3, .starts = {0, 8000}, .lead_out = 8000 * 4},
       "its CUESHEET block's lead-out at 0:04.00 lies past the end of the stream (0:03.00)"},
      {"the same, counted by decoding",
       {.rate = 8000, .samples = 8000 * 3, .starts = {0, 8000}, .lead_out = 8000 * 4, .stated = 0},
       "its CUESHEET block's lead-out at 0:04.00 lies past the end of the stream (0:03.00)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    ASSERT_TRUE(WriteFlac(folder / "album.flac", c.flac));
    DiscTable disc;
    const Refusal refusal = ReadFlacCueSheet(folder / "album.flac", disc);
    EXPECT_EQ(refusal.code, 72);
    EXPECT_EQ(refusal.text, c.reason);
    HostRun run(MapDrive('D', folder / "album.flac"));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.state().TrackCount, 0);
    EXPECT_EQ(run.program.refusal, folder / "album.flac: " + c.reason);
  }
}

TEST(DiscImage, AFlacFileNamedByABareNameFromItsFolder) {
  TempFolder folder;
  ASSERT_TRUE(WriteFlac(folder / "album.flac", {.samples = 44100 * 20, .starts = {0, 588 * 7 * 75}}));
  const InFolder there(folder.path());
  HostRun run(MapDrive('D', "album.flac"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Shown(run), (Lengths{"0:07.00", "0:13.00"}));
}

TEST(DiscImage, AFlacFileWithoutACueSheetIsNoDisc) {
  TempFolder folder;
  ASSERT_TRUE(WriteFlac(folder / "plain.flac", {.samples = 44100}));
  WriteFile(folder / "junk.flac", "fLaC" + std::string(300, '\x7f'));
  WriteFile(folder / "text.flac", "this is no FLAC file\n");
  const std::pair<std::string, std::string> cases[] = {
      {"plain.flac", "it holds no cue sheet"},
      {"junk.flac", "it is no FLAC stream"},
      {"text.flac", "it is no FLAC stream"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    DiscTable disc;
    const Refusal refusal = ReadFlacCueSheet(folder / name, disc);
    EXPECT_EQ(refusal.code, 72);
    EXPECT_EQ(refusal.text, reason);
    HostRun run(MapDrive('D', folder / name));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.program.refusal, folder / name + ": " + reason);
  }
}
#endif

}  // namespace
}  // namespace dubsort::testing
