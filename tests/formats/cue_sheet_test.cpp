/*
 * Gives cue sheets to ReadCueSheet as text, with a table of files in memory in place of a disk,
 * and checks the tracks it lays out or the reason it refuses. Most tests are tables run through
 * ExpectLayout or ExpectRefusal; those that look at titles, paths or the files asked for call the
 * reader themselves with MemoryFiles::Measure and a DiscTable. Times are mm:ss:ff with 75 frames
 * to a second, and one frame is one sector, so 00:10:00 is 750. Files are laid end to end, and
 * each INDEX 01 becomes a track's start on that one line.
 */
#include "formats/cue_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_fixtures.h"

namespace dubsort::testing {
namespace {

// A track runs from its INDEX 01 to the next track's INDEX 01, or to the end of the file for the
// last one. Gaps, sessions and sector sizes change that sum in the cases below.
TEST(CueSheet, LaysOutOneFileAsTheDiscBurnedFromIt) {
  // The two lists of numbers that end a case are the starts and the lengths in sectors. PREGAP
  // silence is in no file, so it shifts what follows: track 1 starts at 150 and track 2 at 750 +
  // 150 + 225 = 1125, which leaves track 1 with 975. POSTGAP lengthens its own track: 750 + 300 =
  // 1050. In the session case, track 2 ends at the INDEX 00 of track 3, at 2100, and not at its
  // INDEX 01, at 2250; hence 2100 - 750 = 1350.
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
  // The reader is passed in as a function, together with the sheet, its files and the expected
  // numbers.
  for (const LayoutCase& c : cases) ExpectLayout(ReadCueSheet, c);
}

// With several files, a time in the sheet counts from the start of its own FILE, so the reader
// must add the lengths of the files before it.
TEST(CueSheet, LaysSeveralFilesEndToEnd) {
  // With gaps prepended, track 3 starts at 1000 + 900 + 105 = 2005, as 00:01:30 is 105 frames, and
  // track 2 lasts 2005 - 1150 = 855. With gaps appended, track 2 has its INDEX 00 in the first
  // file and its INDEX 01 in the second: the track starts with the second file, at 1050, and the
  // 150 sectors from 00:12:00 on stay with track 1. Hidden audio in its own file moves track 1 to
  // 400 without being counted in a length.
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
  // The literal is split after the byte order mark because a hex escape takes in as many hex
  // digits as follow, and the F of FILE is one. An unquoted file name may hold blanks: the last
  // word of the line is the type and the rest is the name. In the last case the silence adds to
  // the file's sectors, 1000 + 150 = 1150.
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
  // The INDEX 00 at 04:01:60 moves no boundary: track 1 lasts until 04:03:00, and track 2 takes
  // the remaining 8:00:00 - 4:03:00 = 3:57:00.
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

// A PERFORMER above the first TRACK serves as the artist of a track that names none, and a
// PERFORMER within a track replaces it for that track alone.
TEST(CueSheet, KeepsTitlesAndPerformers) {
  // The names here must match those in the sheet, since the reader finds a file's length by its
  // name.
  MemoryFiles files{{{"a.wav", Audio(100)}, {"b.wav", Audio(100)}}, {}};
  DiscTable disc;
  ASSERT_EQ(Shown(ReadCueSheet("PERFORMER \"The Band\"\nTITLE \"The Album\"\n"
                               "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"First Song\"\n    INDEX 01 00:00:00\n"
                               "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    TITLE \"Zweites Lied \xC3\xA4\"\n"
                               "    PERFORMER \"Guest\"\n    INDEX 01 00:00:00\n",
                               files.Measure(), disc)),
            "0: ");
  // An assertion, since the lines below index both tracks and would read past the end of a shorter
  // list.
  ASSERT_EQ(disc.tracks.size(), 2u);
  EXPECT_EQ(disc.tracks[0].details.title, "First Song");
  // Taken from the head of the sheet: track 1 has no PERFORMER line.
  EXPECT_EQ(disc.tracks[0].details.artist, "The Band");
  EXPECT_EQ(disc.tracks[0].details.path, "a.wav");
  // The sheet has no byte order mark, yet its UTF-8 title must come through byte for byte.
  EXPECT_EQ(disc.tracks[1].details.title, "Zweites Lied \xC3\xA4");
  EXPECT_EQ(disc.tracks[1].details.artist, "Guest");
  EXPECT_EQ(disc.tracks[1].details.path, "b.wav");
}

// Measuring may mean decoding a whole audio file, so a file with several indexes must still be
// asked for once.
TEST(CueSheet, MeasuresEachFileOnceAsItsType) {
  MemoryFiles files{{{"a.bin", Binary(100)}, {"b.mp3", Audio(100)}, {"c.aiff", Audio(100)}}, {}};
  DiscTable disc;
  // Two indexes point into a.bin, the second at 0:1:0, sector 75 of its 100. Numbers and times of
  // one digit are accepted, and MOTOROLA is measured as a binary file.
  ASSERT_EQ(Shown(ReadCueSheet("FILE a.bin MOTOROLA\nTRACK 1 AUDIO\nINDEX 1 0:0:0\nINDEX 2 0:1:0\n"
                               "FILE b.mp3 MP3\nTRACK 2 AUDIO\nINDEX 1 0:0:0\n"
                               "FILE c.aiff AIFF\nTRACK 3 AUDIO\nINDEX 1 0:0:0\n",
                               files.Measure(), disc)),
            "0: ");
  // Comparing the whole list checks the order as well, and a second request for a.bin would make
  // it longer.
  EXPECT_EQ(files.asked, (std::vector<std::string>{"a.bin", "b.mp3", "c.aiff"}));
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{100, 100, 100}));
}

// Each refusal names the line and what is wrong with it, for a user who
// must fix the sheet.
TEST(CueSheet, RefusesASheetThatCannotBeRight) {
  const std::string kTrack1 = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  // The shared tail of each reason about a malformed time; the text before it repeats the time as
  // the sheet wrote it.
  const std::string kTimeRule = ": a time is mm:ss:ff, with seconds below 60 and frames below 75";
  // The number that opens a reason is the line to mend: a track without INDEX 01 is reported at
  // its TRACK line, not at the INDEX 00 below it. Commands and numbers are shown in one form
  // whatever the sheet wrote, so "pregap 2" gives PREGAP 2 and "TRACK 3" gives TRACK 03. Indexes
  // must not go back in time within one file, even from one track to the next: INDEX 01 at
  // 00:05:00 is refused after an INDEX 02 at 00:10:00. A lone CR ends a line too, so two in a row
  // leave an empty line that counts.
  const RefusalCase cases[] = {
      {"no cue sheet at all", "this is not a cue sheet\n", "no TRACK: this is no cue sheet"},
      {"empty", "", "no TRACK: this is no cue sheet"},
      {"a file without tracks", "FILE \"disc.bin\" BINARY\n", "no TRACK: this is no cue sheet"},
      {"a track before any file", "TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", "1: TRACK 01 before any FILE"},
      {"an index before any track", "FILE \"disc.bin\" BINARY\n  INDEX 01 00:00:00\n", "2: INDEX 01 before any TRACK"},
      {"a gap before any track", "FILE \"disc.bin\" BINARY\n  PREGAP 00:02:00\n", "2: PREGAP before any TRACK"},
      {"a gap without its time", kTrack1 + "    POSTGAP\n", "4: POSTGAP needs one time, as in POSTGAP 00:02:00"},
      {"a gap of no time", kTrack1 + "    pregap 2\n", "4: PREGAP 2" + kTimeRule},
      {"track 0", "FILE \"disc.bin\" BINARY\n  TRACK 00 AUDIO\n    INDEX 01 00:00:00\n",
       "2: TRACK 00: track numbers are 1 to 99"},
      {"track 100", "FILE \"disc.bin\" BINARY\n  TRACK 100 AUDIO\n    INDEX 01 00:00:00\n",
       "2: TRACK 100: track numbers are 1 to 99"},
      {"a track without its mode", "FILE \"disc.bin\" BINARY\n  TRACK 01\n",
       "2: TRACK needs a number and a mode, as in TRACK 01 AUDIO"},
      {"the same track twice", kTrack1 + "  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n",
       "4: TRACK 01 after TRACK 01: track numbers must increase"},
      {"track numbers going back",
       "FILE \"disc.bin\" BINARY\n  TRACK 05 AUDIO\n    INDEX 01 00:00:00\n  TRACK 3 AUDIO\n    INDEX 01 00:10:00\n",
       "4: TRACK 03 after TRACK 05: track numbers must increase"},
      {"a track without INDEX 01", kTrack1 + "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n", "4: TRACK 02 has no INDEX 01"},
      {"index numbers going back",
       "FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:01:00\n    INDEX 00 00:00:00\n",
       "4: INDEX 00 after INDEX 01 of TRACK 01: index numbers must increase"},
      {"index 100", kTrack1 + "    INDEX 100 00:01:00\n", "4: INDEX 100: index numbers are 0 to 99"},
      {"an index without its time", kTrack1 + "    INDEX 02\n",
       "4: INDEX needs a number and a time, as in INDEX 01 00:00:00"},
      {"an INDEX 01 before the one before it",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n",
       "5: INDEX 01 at 00:05:00 lies before INDEX 01 at 00:10:00 above it in disc.bin"},
      {"an INDEX 02 before the INDEX 01 of its track",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n    INDEX 02 00:05:00\n",
       "4: INDEX 02 at 00:05:00 lies before INDEX 01 at 00:10:00 above it in disc.bin"},
      {"an INDEX 00 before the INDEX 01 of the track before",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n  TRACK 02 AUDIO\n    INDEX 00 00:05:00\n"
       "    INDEX 01 00:12:00\n",
       "5: INDEX 00 at 00:05:00 lies before INDEX 01 at 00:10:00 above it in disc.bin"},
      {"an INDEX 01 before the INDEX 02 of the track before",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 02 00:10:00\n  TRACK 02 AUDIO\n"
       "    INDEX 01 00:05:00\n",
       "6: INDEX 01 at 00:05:00 lies before INDEX 02 at 00:10:00 above it in disc.bin"},
      {"seconds of 60", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n",
       "3: INDEX 01 at 00:60:00" + kTimeRule},
      {"frames of 75", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n",
       "3: INDEX 01 at 00:00:75" + kTimeRule},
      {"a time of two parts", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 01:02\n",
       "3: INDEX 01 at 01:02" + kTimeRule},
      {"a time of letters", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 aa:bb:cc\n",
       "3: INDEX 01 at aa:bb:cc" + kTimeRule},
      {"an unknown mode", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE3/2352\n    INDEX 01 00:00:00\n",
       "2: unknown track mode MODE3/2352"},
      {"a FILE without a type", "FILE \"disc.bin\"\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       "1: FILE \"disc.bin\" has no type, such as BINARY or WAVE"},
      {"a FILE without a name", "FILE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", "1: FILE names no file"},
      {"a FILE with more after its type", "FILE \"disc.bin\" BINARY again\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       "1: FILE \"disc.bin\" is followed by more than its type"},
      {"sessions going back", "REM SESSION 02\n" + kTrack1 + "REM SESSION 01\n",
       "5: REM SESSION 01 after REM SESSION 02: sessions must increase"},
      {"session 100", kTrack1 + "REM SESSION 100\n", "4: REM SESSION 100: sessions are 1 to 99"},
      // Line numbers as an editor shows them: CR LF is one line end, and
      // empty lines count.
      {"the line of a sheet with CR LF and empty lines",
       "FILE \"disc.bin\" BINARY\r\n\r\n  TRACK 01 AUDIO\r\n\r\n    INDEX 01 00:60:00\r\n",
       "5: INDEX 01 at 00:60:00" + kTimeRule},
      {"the line of a sheet with lone CRs", "FILE \"disc.bin\" BINARY\r  TRACK 01 AUDIO\r\r    INDEX 01 00:60:00\r",
       "4: INDEX 01 at 00:60:00" + kTimeRule},
  };
  for (const RefusalCase& c : cases) ExpectRefusal(ReadCueSheet, c);
}

// These sheets are well formed line by line; what is wrong shows when their times are held against
// the measured files.
TEST(CueSheet, RefusesATrackPastTheEndOfItsFile) {
  const std::string kTwoTracks =
      "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n";
  // The end is given as a time: 1000 sectors are 13 * 75 + 25, so 00:13:25. An INDEX 01 exactly at
  // the end is refused too, as its track would have no length. With 750 * 2048 - 100 bytes the
  // last sector is incomplete: the end is shown rounded up as 00:10:00, yet track 2 would begin
  // past the last byte. The huge file has 2^31 sectors, which is 477218:35:23 and one more than a
  // signed 32-bit number holds, so the 1 is widened before the shift. A missing file is refused
  // here even for a data track, as no audio track comes before it.
  const RefusalCase cases[] = {
      {"an INDEX 01 past the end", kTwoTracks + "    INDEX 01 00:20:00\n",
       "5: INDEX 01 at 00:20:00 lies past the end of disc.bin (00:13:25)", {{"disc.bin", Binary(1000)}}},
      {"an INDEX 01 at the very end", kTwoTracks + "    INDEX 01 00:10:00\n",
       "5: INDEX 01 at 00:10:00 lies at the end of disc.bin (00:10:00)", {{"disc.bin", Binary(750)}}},
      {"an INDEX 01 past the end of an audio file",
       "REM GENRE Pop\nTITLE \"Album\"\nFILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
       "  TRACK 02 AUDIO\n    INDEX 01 74:10:00\n",
       "7: INDEX 01 at 74:10:00 lies past the end of album.wav (74:02:31)", {{"album.wav", Audio(Msf(74, 2, 31))}}},
      {"an INDEX 00 past the end",
       "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:20:00\n"
       "FILE \"b.wav\" WAVE\n    INDEX 01 00:00:00\n",
       "5: INDEX 00 at 00:20:00 lies past the end of a.wav (00:13:25)", {{"a.wav", Audio(1000)}, {"b.wav", Audio(1000)}}},
      {"data sectors the file is too short for",
       "FILE \"mixed.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       "5: INDEX 01 at 00:10:00 lies past the end of mixed.bin (00:06:50)",
       {{"mixed.bin", {FileKind::kBinary, 500 * 2048}}}},
      {"data sectors a part of a sector short",
       "FILE \"mixed.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       "5: INDEX 01 at 00:10:00 lies past the end of mixed.bin (00:10:00)",
       {{"mixed.bin", {FileKind::kBinary, 750 * 2048 - 100}}}},
      {"an empty file", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       "3: INDEX 01 at 00:00:00 lies at the end of disc.bin (00:00:00)", {{"disc.bin", Binary(0)}}},
      {"a missing file", "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       "1: gone.bin: not found beside the sheet"},
      {"a missing file of a data track first",
       "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
       "FILE \"a.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
       "1: data.bin: not found beside the sheet", {{"a.wav", Audio(1000)}}},
      {"a file that is not of its type", "FILE \"disc.bin\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       "1: disc.bin: no decoder reads it", {{"disc.bin", Binary(100)}}},
      {"two tracks at one place",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:10:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
       "5: track 02 starts at 00:10:00, not after track 01 at 00:10:00", {{"disc.bin", Binary(1000)}}},
      {"a disc longer than any", "FILE \"huge.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
       "the sheet lays out 477218:35:23, longer than any disc",
       {{"huge.bin", Binary(std::int64_t{1} << 31)}}},
  };
  // Cases without a file list name no files, which is how gone.bin comes to be missing.
  for (const RefusalCase& c : cases) ExpectRefusal(ReadCueSheet, c);
}

// Regression: INDEX 00 at the place of INDEX 01 (a gap of nothing, as some
// rippers write every track) was taken for an index going back.
TEST(CueSheet, AnIndex00AtItsIndex01IsAGapOfNothing) {
  // INDEX 00 may equal the INDEX 01 that follows it, since only a step back in time is refused.
  // Track 2 still starts at 750 and keeps 1000 - 750 = 250 sectors. Two INDEX 01 at one place
  // remain an error, as the test above shows.
  ExpectLayout(ReadCueSheet, {"INDEX 00 where INDEX 01 is",
                              "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 00 00:10:00\n    INDEX 01 00:10:00\n",
                              {{"disc.bin", Binary(1000)}},
                              {0, 750},
                              {750, 250}});
}

// A CD-Extra rip holds the audio session alone: the data track's INDEX 01
// lies past the end of the audio, or in a file that was never ripped. The
// audio tracks before it are the disc.
TEST(CueSheet, ACdExtraDataTrackBeyondTheAudioEndsTheDisc) {
  // Two audio tracks that part at 05:00:00; the cases append a data track in different places.
  const std::string kAudio =
      "FILE \"album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 05:00:00\n";
  // The album file lasts ten minutes, so without anything else to end it track 2 has five.
  const std::map<std::string, MemoryFiles::File> kTenMinutes{{"album.wav", Audio(Msf(10, 0, 0))}};
  // A data track with no audio in reach is dropped and the disc ends with the audio file. With REM
  // SESSION 02, the audio also ends 11,400 sectors (02:32:00) before the data track: 12:22:00
  // gives 09:50:00, so track 2 lasts 4:50:00. From 20:00:00 the same sum gives 17:28:00, past the
  // file's ten minutes, so the earlier end counts. After a missing data.bin the layout stops, and
  // bonus.wav adds no track although it is there. In the binary image, 00:20:00 is sector 1500 of
  // a file of 1000, so track 1 keeps the whole file.
  const LayoutCase cases[] = {
      {"its INDEX 01 past the end of the audio file, where the disc has it",
       kAudio + "  TRACK 03 MODE1/2352\n    INDEX 01 12:32:00\n", kTenMinutes, {0, Msf(5, 0, 0)},
       {Msf(5, 0, 0), Msf(5, 0, 0)}},
      {"its INDEX 01 at the end of the audio file", kAudio + "  TRACK 03 MODE1/2352\n    INDEX 01 10:00:00\n",
       kTenMinutes, {0, Msf(5, 0, 0)}, {Msf(5, 0, 0), Msf(5, 0, 0)}},
      {"its pregap inside the audio file, which the track before keeps",
       kAudio + "  TRACK 03 MODE1/2352\n    INDEX 00 09:58:00\n    INDEX 01 12:32:00\n", kTenMinutes,
       {0, Msf(5, 0, 0)}, {Msf(5, 0, 0), Msf(5, 0, 0)}},
      {"in a later session, whose start less the gap between sessions ends the audio",
       kAudio + "REM SESSION 02\n  TRACK 03 MODE1/2352\n    INDEX 01 12:22:00\n", kTenMinutes, {0, Msf(5, 0, 0)},
       {Msf(5, 0, 0), Msf(4, 50, 0)}},
      {"in a later session beyond the gap: the audio file ends first",
       kAudio + "REM SESSION 02\n  TRACK 03 MODE1/2352\n    INDEX 01 20:00:00\n", kTenMinutes, {0, Msf(5, 0, 0)},
       {Msf(5, 0, 0), Msf(5, 0, 0)}},
      {"in a file that was not ripped, and what follows it",
       kAudio + "FILE \"data.bin\" BINARY\n  TRACK 03 MODE2/2352\n    INDEX 01 00:00:00\n"
                "FILE \"bonus.wav\" WAVE\n  TRACK 04 AUDIO\n    INDEX 01 00:00:00\n",
       {{"album.wav", Audio(Msf(10, 0, 0))}, {"bonus.wav", Audio(750)}}, {0, Msf(5, 0, 0)},
       {Msf(5, 0, 0), Msf(5, 0, 0)}},
      {"past the end of a binary image of the audio",
       "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2048\n    INDEX 01 00:20:00\n",
       {{"disc.bin", Binary(1000)}}, {0}, {1000}},
  };
  for (const LayoutCase& c : cases) ExpectLayout(ReadCueSheet, c);
}

// Regression: a sheet in UTF-16 (as some Windows rippers write) was refused,
// and one in Windows-1252 showed "Caf? at Dawn".
TEST(CueSheet, TitlesInTheEncodingsSheetsAreWrittenIn) {
  // The title mixes accented letters, curly quotes and a sign beyond U+FFFF, which UTF-16 stores
  // as a pair of units, so a reader that converts unit by unit would spoil it.
  const std::u16string kSheet =
      u"PERFORMER \"Caf\u00e9 Tac\u00fcba\"\r\nFILE \"01 \u00c9t\u00e9.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
      u"    TITLE \"\u2018\u00c9t\u00e9\u2019 \u266b \U0001F3B5\"\r\n    INDEX 01 00:00:00\r\n";
  // The same title in UTF-8, the form in which the reader hands out text whatever the sheet's
  // encoding; the note at the end takes four bytes.
  const std::string kTitle = "\xE2\x80\x98\xC3\x89t\xC3\xA9\xE2\x80\x99 \xE2\x99\xAB \xF0\x9F\x8E\xB5";
  struct Case {
    const char* what;
    std::string sheet;
    // The name in UTF-8, both as the key of the file in memory and as the path expected in the
    // track.
    const char* file;
    std::string title, artist;
  };
  // In Windows-1252 the bytes 93 and 94 are curly quotes and 80 is the euro sign; 81 has no
  // character there and must come out as U+0081, in UTF-8 C2 81. The last sheet has no mark to
  // tell its encoding: read as Windows-1252, its C3 A9 would turn into two characters instead of
  // one accented letter. "ba" stands in a literal of its own because b and a are hex digits and
  // would join the escape before them.
  const Case cases[] = {
      {"UTF-16LE", Utf16(kSheet, false), "01 \xC3\x89t\xC3\xA9.wav", kTitle, "Caf\xC3\xA9 Tac\xC3\xBC" "ba"},
      {"UTF-16BE", Utf16(kSheet, true), "01 \xC3\x89t\xC3\xA9.wav", kTitle, "Caf\xC3\xA9 Tac\xC3\xBC" "ba"},
      {"Windows-1252",
       "PERFORMER \"Caf\xE9 at Dawn\"\nFILE \"01 \xC9t\xE9.wav\" WAVE\n  TRACK 01 AUDIO\n"
       "    TITLE \"\x93Quoted\x94 \x80 \x81\"\n    INDEX 01 00:00:00\n",
       "01 \xC3\x89t\xC3\xA9.wav", "\xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x82\xAC \xC2\x81", "Caf\xC3\xA9 at Dawn"},
      {"UTF-8 without a byte order mark",
       "PERFORMER \"Caf\xC3\xA9\"\nFILE \"01 \xC3\x89t\xC3\xA9.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"\xC3\xA9\"\n"
       "    INDEX 01 00:00:00\n",
       "01 \xC3\x89t\xC3\xA9.wav", "\xC3\xA9", "Caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is listed under its UTF-8 name alone, so the reader must convert the name before it
    // asks for the length, or the sheet is refused as naming a missing file.
    MemoryFiles files{{{c.file, Audio(100)}}, {}};
    DiscTable disc;
    ASSERT_EQ(Shown(ReadCueSheet(c.sheet, files.Measure(), disc)), "0: ");
    // Guards the index 0 used below.
    ASSERT_EQ(disc.tracks.size(), 1u);
    EXPECT_EQ(disc.tracks[0].details.title, c.title);
    EXPECT_EQ(disc.tracks[0].details.artist, c.artist);
    EXPECT_EQ(disc.tracks[0].details.path, c.file);
  }
}

}  // namespace
}  // namespace dubsort::testing
