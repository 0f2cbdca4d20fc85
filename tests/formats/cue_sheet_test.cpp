#include "formats/cue_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_fixtures.h"

namespace dubsort::testing {
namespace {

TEST(CueSheet, LaysOutOneFileAsTheDiscBurnedFromIt) {
  const LayoutCase cases[] = {
      {"three tracks in one binary file",
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n"
       "  TRACK 03 AUDIO\n    INDEX 01 00:25:00\n",
       {{"disc.bin", Binary(3000)}},
       {0, 750, 1875},
       {750, 1125, 1125}},
      {"INDEX 00 pregaps belong to the track before",
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n    INDEX 01 00:12:00\n"
       "  TRACK 03 AUDIO\n    INDEX 00 00:20:00\n    INDEX 01 00:20:50\n    INDEX 02 00:25:00\n",
       {{"disc.bin", Binary(2000)}},
       {0, 900, 1550},
       {900, 650, 450}},
      {"PREGAP silence is inserted before INDEX 01, the first one before no track",
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    PREGAP 00:03:00\n    INDEX 01 00:10:00\n",
       {{"disc.bin", Binary(1500)}},
       {150, 1125},
       {975, 750}},
      {"POSTGAP silence is inserted after its track",
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    POSTGAP 00:04:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n    POSTGAP 00:01:00\n",
       {{"disc.bin", Binary(1500)}},
       {0, 1050},
       {1050, 825}},
      {"hidden audio before track 1 is counted nowhere",
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:30:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n",
       {{"disc.bin", Binary(6000)}},
       {2250, 4500},
       {2250, 1500}},
      {"a data track first", 
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:18:00\n    INDEX 01 00:20:00\n",
       {{"disc.bin", Binary(3000)}},
       {0, 1500},
       {1500, 1500}},
      {"a data track last",
       "FILE \"disc.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 MODE2/2352\n    INDEX 01 00:20:00\n",
       {{"disc.bin", Binary(3000)}},
       {0, 1500},
       {1500, 1500}},
      {"data sectors of 2048 bytes before audio, a part of a sector at the end counted whole",
       "FILE \"mixed.bin\" BINARY\n"
       "  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       {{"mixed.bin", {FileKind::kBinary, 750 * 2048 + 600 * 2352 + 100}}},
       {0, 750},
       {750, 601}},
      {"one audio file of any type, measured by its decoder",
       "PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"album.flac\" FLAC\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n",
       {{"album.flac", Audio(Msf(5, 0, 1))}},
       {0, Msf(3, 0, 0)},
       {Msf(3, 0, 0), Msf(2, 0, 1)}},
      {"REM SESSION 02: the first session ends where the second's track begins",
       "REM SESSION 01\nFILE \"extra.bin\" BINARY\n"
       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n"
       "REM SESSION 02\n"
       "  TRACK 03 MODE2/2352\n    INDEX 00 00:28:00\n    INDEX 01 00:30:00\n",
       {{"extra.bin", Binary(3000)}},
       {0, 750, 2250},
       {750, 1350, 750}},
  };
  for (const LayoutCase& c : cases) ExpectLayout(ReadCueSheet, c);
}

TEST(CueSheet, LaysSeveralFilesEndToEnd) {
  const LayoutCase cases[] = {
      {"one file per track, each from 00:00:00",
       "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n",
       {{"01.wav", Audio(1000)}, {"02.wav", Audio(900)}, {"03.wav", Audio(800)}},
       {0, 1000, 1900},
       {1000, 900, 800}},
      {"gaps prepended to each file",
       "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n"
       "FILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:01:30\n",
       {{"01.wav", Audio(1000)}, {"02.wav", Audio(900)}, {"03.wav", Audio(800)}},
       {0, 1150, 2005},
       {1150, 855, 695}},
      {"gaps appended to the previous file",
       "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 00 00:12:00\n"
       "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"
       "  TRACK 03 AUDIO\n    INDEX 00 00:10:00\n"
       "FILE \"03.wav\" WAVE\n    INDEX 01 00:00:00\n",
       {{"01.wav", Audio(1050)}, {"02.wav", Audio(800)}, {"03.wav", Audio(600)}},
       {0, 1050, 1850},
       {1050, 800, 600}},
      {"hidden audio in a file of its own before track 1",
       "FILE \"00.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
       "FILE \"01.wav\" WAVE\n    INDEX 01 00:00:00\n"
       "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       {{"00.wav", Audio(400)}, {"01.wav", Audio(1000)}, {"02.wav", Audio(700)}},
       {400, 1400},
       {1000, 700}},
      // Regression: a multi-file sheet showed 0:00 tracks when a .bin of the
      // sheet's name existed and was refused otherwise.
      {"binary files of other names than the sheet's, .bin and .img",
       "FILE \"Track 1.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"second.img\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       {{"Track 1.bin", Binary(2000)}, {"second.img", Binary(1234)}},
       {0, 2000},
       {2000, 1234}},
      {"a WAV file and a binary one",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "FILE \"b.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       {{"a.wav", Audio(777)}, {"b.bin", Binary(333)}},
       {0, 777},
       {777, 333}},
  };
  for (const LayoutCase& c : cases) ExpectLayout(ReadCueSheet, c);
}

// Regression: a UTF-8 byte order mark, CRLF line ends and commands in
// lower or mixed case were refused.
TEST(CueSheet, ReadsWhatWindowsRippersWrite) {
  const LayoutCase cases[] = {
      {"byte order mark and CRLF",
       "\xEF\xBB\xBF" "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
       "  TRACK 02 AUDIO\r\n    INDEX 01 00:05:00\r\n",
       {{"disc.bin", Binary(1000)}},
       {0, 375},
       {375, 625}},
      {"mixed case, trailing blanks, tabs, unquoted names and other commands",
       "rem GENRE Rock\ncatalog 0000000000000\nPerformer Someone\nfile disc image.bin binary  \n"
       "\ttrack 01 audio\t\n\t\tflags DCP\n\t\tisrc ABCDE1234567\n\t\tindex 01 00:00:00 \n"
       "  Track 02 Audio\n    Index 00 00:04:00\n    Index 01 00:05:00\n",
       {{"disc image.bin", Binary(1000)}},
       {0, 375},
       {375, 625}},
      {"a POSTGAP line", 
       "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n    POSTGAP 00:02:00\r\n",
       {{"disc.bin", Binary(1000)}},
       {0},
       {1150}},
  };
  for (const LayoutCase& c : cases) ExpectLayout(ReadCueSheet, c);
}

// As Exact Audio Copy writes an image rip: remarks, a catalogue number,
// unquoted ISRCs, flags, a track's pregap as INDEX 00.
TEST(CueSheet, ReadsWhatExactAudioCopyWrites) {
  ExpectLayout(ReadCueSheet,
               {"EAC image",
                "REM GENRE Pop\r\nREM DATE 1999\r\nREM DISCID 860B640B\r\nREM COMMENT \"ExactAudioCopy v0.99pb4\"\r\n"
                "CATALOG 0724384260927\r\nPERFORMER \"Artist\"\r\nTITLE \"Album\"\r\n"
                "FILE \"Artist - Album.wav\" WAVE\r\n"
                "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    PERFORMER \"Artist\"\r\n    FLAGS DCP\r\n"
                "    ISRC GBAYE9900001\r\n    INDEX 01 00:00:00\r\n"
                "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    PERFORMER \"Artist\"\r\n    INDEX 00 04:01:60\r\n"
                "    INDEX 01 04:03:00\r\n",
                {{"Artist - Album.wav", Audio(Msf(8, 0, 0))}},
                {0, Msf(4, 3, 0)},
                {Msf(4, 3, 0), Msf(3, 57, 0)}});
}

TEST(CueSheet, KeepsTitlesAndPerformers) {
  MemoryFiles files{{{"a.wav", Audio(100)}, {"b.wav", Audio(100)}}, {}};
  DiscTable disc;
  ASSERT_EQ(ReadCueSheet("PERFORMER \"The Band\"\nTITLE \"The Album\"\n"
                         "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"First Song\"\n    INDEX 01 00:00:00\n"
                         "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    TITLE \"Zweites Lied \xC3\xA4\"\n"
                         "    PERFORMER \"Guest\"\n    INDEX 01 00:00:00\n",
                         files.Measure(), disc),
            0);
  ASSERT_EQ(disc.tracks.size(), 2u);
  EXPECT_EQ(disc.tracks[0].details.title, "First Song");
  EXPECT_EQ(disc.tracks[0].details.artist, "The Band");
  EXPECT_EQ(disc.tracks[0].details.path, "a.wav");
  EXPECT_EQ(disc.tracks[1].details.title, "Zweites Lied \xC3\xA4");
  EXPECT_EQ(disc.tracks[1].details.artist, "Guest");
  EXPECT_EQ(disc.tracks[1].details.path, "b.wav");
}

TEST(CueSheet, MeasuresEachFileOnceAsItsType) {
  MemoryFiles files{{{"a.bin", Binary(100)}, {"b.mp3", Audio(100)}, {"c.aiff", Audio(100)}}, {}};
  DiscTable disc;
  ASSERT_EQ(ReadCueSheet("FILE a.bin MOTOROLA\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nINDEX 2 0:1:0\n"
                         "FILE b.mp3 MP3\nTRACK 2 AUDIO\nINDEX 1 0:0:0\n"
                         "FILE c.aiff AIFF\nTRACK 3 AUDIO\nINDEX 1 0:0:0\n",
                         files.Measure(), disc),
            0);
  EXPECT_EQ(files.asked, (std::vector<std::string>{"a.bin", "b.mp3", "c.aiff"}));
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{100, 100, 100}));
}

TEST(CueSheet, RefusesASheetThatCannotBeRight) {
  const char* const kTrack1 = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  struct Case {
    const char* what;
    std::string sheet;
  };
  const Case cases[] = {
      {"no cue sheet at all", "this is not a cue sheet\n"},
      {"empty", ""},
      {"a file without tracks", "FILE \"disc.bin\" BINARY\n"},
      {"a track before any file", "TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"},
      {"an index before any track", "FILE \"disc.bin\" BINARY\n  INDEX 01 00:00:00\n"},
      {"a gap before any track", "FILE \"disc.bin\" BINARY\n  PREGAP 00:02:00\n"},
      {"track 0", "FILE \"disc.bin\" BINARY\n  TRACK 00 AUDIO\n    INDEX 01 00:00:00\n"},
      {"track 100", "FILE \"disc.bin\" BINARY\n  TRACK 100 AUDIO\n    INDEX 01 00:00:00\n"},
      {"track numbers going back", std::string(kTrack1) + "  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n"},
      {"a track without INDEX 01", std::string(kTrack1) + "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n"},
      {"index numbers going back", "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:01:00\n    INDEX 00 00:00:00\n"},
      {"an index before the one before it",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n"},
      {"seconds of 60", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n"},
      {"frames of 75", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n"},
      {"a time of two parts", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 01:02\n"},
      {"a time of letters", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 aa:bb:cc\n"},
      {"an unknown mode", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE3/2352\n    INDEX 01 00:00:00\n"},
      {"a FILE without a type", "FILE \"disc.bin\"\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"},
      {"sessions going back", "REM SESSION 02\n" + std::string(kTrack1) + "REM SESSION 01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CueSheet sheet;
    EXPECT_EQ(ParseCueSheet(c.sheet, sheet), 72);
  }
}

TEST(CueSheet, RefusesATrackPastTheEndOfItsFile) {
  struct Case {
    const char* what;
    std::string sheet;
    std::map<std::string, MemoryFiles::File> files;
  };
  const Case cases[] = {
      {"an INDEX 01 past the end",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:20:00\n",
       {{"disc.bin", Binary(1000)}}},
      {"an INDEX 01 at the very end",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       {{"disc.bin", Binary(750)}}},
      {"an INDEX 00 past the end",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:20:00\n"
       "FILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n",
       {{"a.wav", Audio(1000)}, {"b.wav", Audio(1000)}}},
      {"an empty file", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", {{"disc.bin", Binary(0)}}},
      {"a missing file", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", {}},
      {"a file that is not of its type", "FILE \"disc.bin\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       {{"disc.bin", Binary(100)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files{c.files, {}};
    DiscTable disc;
    EXPECT_EQ(ReadCueSheet(c.sheet, files.Measure(), disc), 72);
  }
}

}  // namespace
}  // namespace dubsort::testing
