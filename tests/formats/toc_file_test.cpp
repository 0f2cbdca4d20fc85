/*
 * Tests the reader of cdrdao .toc sheets from the text to the finished track table. Each case
 * hands ReadTocFile a sheet together with a description of the files it names, so no disc image
 * has to exist. Good sheets are checked by the start and length of their tracks in frames of 1/75
 * second, bad ones by the expected message, which mostly begins with a line number. The last test
 * covers titles in several encodings.
 */
#include "formats/toc_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_fixtures.h"

namespace dubsort::testing {
namespace {

// A track's length runs to the start of the next track and not to the end of its own items, so a
// pregap counts for the track before it. A pregap on the first track belongs to no track and just
// moves its start, as PREGAP 00:02:00 does to 150.
TEST(TocFile, LaysOutTheTracksAsCdrdaoBurnsThem) {
  // The last two lists are starts and lengths in frames. In the case of START pregaps the tracks
  // lay out 750 frames each, from 0, 750 and 1500. START moves the second to 750 + 150 = 900 and
  // the third to 1500 + 75 = 1575, which leaves lengths of 900, 1575 - 900 = 675 and 2250 - 1575 =
  // 675.
  const LayoutCase cases[] = {
      // Regression: every track but the last showed as 0:00.
      {"one file per track",
       "CD_DA\n\nTRACK AUDIO\nFILE \"01.bin\" 0\n\nTRACK AUDIO\nFILE \"02.bin\" 0\n\nTRACK AUDIO\nFILE \"03.bin\" 0\n",
       {{"01.bin", Binary(1000)}, {"02.bin", Binary(900)}, {"03.bin", Binary(800)}},
       {0, 1000, 1900},
       {1000, 900, 800}},
      // Regression: the last track showed the whole file, 0:30 for 0:10.
      {"a last file without a length runs from its start to the file's end",
       "CD_DA\nTRACK AUDIO\nFILE \"disc.bin\" 0 00:20:00\nTRACK AUDIO\nFILE \"disc.bin\" 00:20:00\n",
       {{"disc.bin", Binary(Msf(0, 30, 0))}},
       {0, 1500},
       {1500, 750}},
      // Regression: a START on the last track was added to its length.
      {"START pregaps belong to the track before",
       "CD_DA\n"
       "TRACK AUDIO\nFILE \"disc.bin\" 0 00:10:00\n"
       "TRACK AUDIO\nFILE \"disc.bin\" 00:10:00 00:10:00\nSTART 00:02:00\n"
       "TRACK AUDIO\nFILE \"disc.bin\" 00:20:00\nSTART 00:01:00\n",
       {{"disc.bin", Binary(Msf(0, 30, 0))}},
       {0, 900, 1575},
       {900, 675, 675}},
      {"START without a time marks the end of the items before it",
       "TRACK AUDIO\nFILE \"a.bin\" 0\nTRACK AUDIO\nSILENCE 00:02:00\nSTART\nFILE \"b.bin\" 0\n",
       {{"a.bin", Binary(600)}, {"b.bin", Binary(400)}},
       {0, 750},
       {750, 400}},
      {"PREGAP, SILENCE, ZERO and lengths in samples; a WAV file by its decoder",
       "CD_DA\n"
       "TRACK AUDIO\nPREGAP 00:02:00\nAUDIOFILE \"a.wav\" 0\n"
       "TRACK AUDIO\nSILENCE 00:01:00\nFILE \"b.raw\" 0 44100\nZERO 588\n",
       {{"a.wav", Audio(750)}, {"b.raw", {FileKind::kBinary, 44100 * 4}}},
       {150, 900},
       {750, 151}},
      {"a byte offset into the file, comments",
       "// made by hand\nCD_DA // audio\nTRACK AUDIO\nFILE \"disc.bin\" #2352 0 // skip a sector\n",
       {{"disc.bin", Binary(1001)}},
       {0},
       {1000}},
      {"a data track first",
       "CD_ROM\nTRACK MODE1\nDATAFILE \"data.iso\"\nTRACK AUDIO\nPREGAP 00:02:00\nFILE \"a.bin\" 0\n",
       {{"data.iso", {FileKind::kBinary, 1000 * 2048}}, {"a.bin", Binary(500)}},
       {0, 1150},
       {1150, 500}},
      {"a data track last",
       "CD_ROM_XA\nTRACK AUDIO\nFILE \"a.bin\" 0\nTRACK MODE2_FORM1\nDATAFILE \"data.iso\" 00:40:00\n",
       {{"data.iso", {FileKind::kBinary, 3000 * 2048}}, {"a.bin", Binary(500)}},
       {0, 500},
       {500, 3000}},
  };
  // A bare number counts samples, 588 to a frame: 75 frames of SILENCE, 44100 samples (75 frames)
  // and ZERO 588 (1 frame) make the 151 above. That silence stays inside its track, as no START
  // follows it. Data files are measured in sectors of 2048 bytes, so 1000 * 2048 bytes are 1000
  // frames.
  for (const LayoutCase& c : cases) ExpectLayout(ReadTocFile, c);
}

// As cdrdao read-toc writes a disc with CD-Text: comments, flags, a
// SIZE_INFO block of numbers, one file for the whole disc.
TEST(TocFile, ReadsWhatCdrdaoWrites) {
  // The file is exactly as long as the two lengths in the sheet, 4:21:30 + 3:11:45, so the second
  // track ends at its last frame without running past it.
  MemoryFiles files{{{"data.wav", Audio(Msf(7, 33, 0))}}, {}};
  DiscTable disc;
  // Nothing follows the colon when a sheet is read without complaint. This is an ASSERT because
  // disc.tracks[0] below must not be reached with an empty table.
  ASSERT_EQ(Shown(ReadTocFile("CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n\n  LANGUAGE 0 {\n"
                        "    TITLE \"Album\"\n    PERFORMER \"Artist\"\n    DISC_ID \"XY12\"\n    UPC_EAN \"\"\n"
                        "    SIZE_INFO { 0, 1, 12, 0, 21, 14, 0, 0, 0, 0, 0, 0,\n                0, 0, 0, 0}\n  }\n}\n\n"
                        "// Track 1\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\nISRC \"USUM70000001\"\n"
                        "CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Song\"\n    PERFORMER \"Artist\"\n  }\n}\n"
                        "FILE \"data.wav\" 0 04:21:30\n\n"
                        "// Track 2\nTRACK AUDIO\nNO COPY\nNO PRE_EMPHASIS\nTWO_CHANNEL_AUDIO\n"
                        "FILE \"data.wav\" 04:21:30 03:11:45\nSTART 00:01:65\n",
                        files.Measure(), disc)),
            "0: ");
  EXPECT_EQ(Starts(disc), (std::vector<std::int64_t>{0, Msf(4, 21, 30) + Msf(0, 1, 65)}));
  // The 0:01:65 before the second track's START goes to the first: 4:21:30 + 0:01:65 is 4:23:20,
  // with 75 of the 95 frames carried as a second. The second keeps 3:11:45 - 0:01:65 = 3:09:55.
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{Msf(4, 23, 20), Msf(3, 9, 55)}));
  EXPECT_EQ(disc.tracks[0].details.title, "Song");
}

TEST(TocFile, KeepsTheTitlesOfCdTextsFirstLanguage) {
  MemoryFiles files{{{"disc.bin", Binary(1500)}}, {}};
  DiscTable disc;
  // The reader sees \344 as a backslash and three octal digits, which make 0xE4. The escaped
  // quotes must not end the title, and neither SIZE_INFO nor LANGUAGE 1 may change it.
  ASSERT_EQ(Shown(ReadTocFile("CD_DA\n"
                        "CD_TEXT {\n  LANGUAGE_MAP {\n    0 : EN\n  }\n"
                        "  LANGUAGE 0 {\n    TITLE \"Album\"\n    PERFORMER \"Band\"\n"
                        "    SIZE_INFO { 0, 1, 2, 0, 0, 0 }\n  }\n}\n"
                        "TRACK AUDIO\nNO COPY\nPRE_EMPHASIS\nISRC \"USABC1234567\"\n"
                        "CD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Song \\\"One\\\" \\344\"\n    PERFORMER \"Singer\"\n  }\n"
                        "  LANGUAGE 1 {\n    TITLE \"Lied\"\n  }\n}\n"
                        "FILE \"disc.bin\" 0 00:10:00\n"
                        "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"Two\" } }\nFILE \"disc.bin\" 00:10:00\n",
                        files.Measure(), disc)),
            "0: ");
  ASSERT_EQ(disc.tracks.size(), 2u);
  // CD-Text's octal escapes are ISO 8859-1, as cdrdao writes them.
  EXPECT_EQ(disc.tracks[0].details.title, "Song \"One\" \xC3\xA4");
  EXPECT_EQ(disc.tracks[0].details.artist, "Singer");
  EXPECT_EQ(disc.tracks[0].details.path, "disc.bin");
  EXPECT_EQ(disc.tracks[1].details.title, "Two");
  // The second track names no PERFORMER, so the album's fills in; the first has its own, which
  // wins.
  EXPECT_EQ(disc.tracks[1].details.artist, "Band");
  EXPECT_EQ(Lengths(disc), (std::vector<std::int64_t>{750, 750}));
}

TEST(TocFile, RefusesWhatCannotBeRight) {
  const std::string kTimeRule =
      ": a time is mm:ss:ff, with seconds below 60 and frames below 75, or a number of samples";
  const RefusalCase cases[] = {
      {"no toc at all", "this is not a toc file\n", "1: unknown statement this before the first TRACK"},
      {"empty", "", "no TRACK: this is no table of contents"},
      {"no track", "CD_DA\n", "no TRACK: this is no table of contents"},
      {"a catalog without its number", "CATALOG 123\nTRACK AUDIO\n",
       "1: CATALOG needs its number in quotes"},
      {"a track without its mode", "CD_DA\nTRACK\n", "2: TRACK needs a mode, as in TRACK AUDIO"},
      {"an unknown mode", "TRACK MODE9\nFILE \"disc.bin\" 0\n", "1: unknown track mode MODE9"},
      {"a file without its start", "TRACK AUDIO\nFILE \"disc.bin\"\n",
       "2: the start of FILE \"disc.bin\" is missing at the end of the file"},
      {"a file without its name", "TRACK AUDIO\nFILE 0 00:10:00\n", "2: FILE needs its file name in quotes"},
      {"an offset of no number", "TRACK AUDIO\nFILE \"disc.bin\" #x 0\n", "2: #x: an offset is a number of bytes"},
      {"seconds of 60", "TRACK AUDIO\nFILE \"disc.bin\" 0 00:60:00\n",
       "2: the length of FILE \"disc.bin\" 00:60:00" + kTimeRule},
      {"a silence without its length", "TRACK AUDIO\nSILENCE\nFILE \"disc.bin\" 0\n",
       "3: the length of SILENCE is missing before FILE"},
      {"an unclosed string", "TRACK AUDIO\nFILE \"disc.bin 0\n", "2: string left open"},
      {"an unclosed string ending in a backslash", "TRACK AUDIO\nFILE \"disc.bin\\", "2: string left open"},
      {"an unclosed string in the header", "CD_DA\nCATALOG \"0000\nTRACK AUDIO\nSILENCE 1\n", "2: string left open"},
      {"an unclosed CD_TEXT", "CD_TEXT { LANGUAGE 0 { TITLE \"x\" }\nTRACK AUDIO\nFILE \"disc.bin\" 0\n",
       "1: CD_TEXT block left open"},
      {"a CD_TEXT of a track left open", "TRACK AUDIO\nCD_TEXT {\n LANGUAGE 0 {\n TITLE \"x\"\n",
       "2: CD_TEXT block left open"},
      {"a CD_TEXT without its block", "CD_TEXT TRACK AUDIO\n", "1: CD_TEXT needs a { block }"},
      {"something else in a CD_TEXT", "CD_TEXT { TITLE \"x\" }\nTRACK AUDIO\n", "1: unexpected TITLE in CD_TEXT"},
      {"a track with nothing in it", "TRACK AUDIO\nTRACK AUDIO\nFILE \"disc.bin\" 0\n",
       "1: track 1 holds no FILE, DATAFILE, SILENCE or ZERO"},
      {"START twice", "TRACK AUDIO\nFILE \"disc.bin\" 0\nSTART 00:01:00\nSTART 00:02:00\n",
       "4: a second START or PREGAP in one TRACK"},
      {"PREGAP after START", "TRACK AUDIO\nSTART\nPREGAP 00:02:00\nFILE \"disc.bin\" 0\n",
       "3: a second START or PREGAP in one TRACK"},
      {"an unknown statement", "TRACK AUDIO\nFILE \"disc.bin\" 0\nLOUDER 11\n", "3: unknown statement LOUDER"},
      {"NO without its flag", "TRACK AUDIO\nNO LOUDER\nFILE \"disc.bin\" 0\n", "2: NO LOUDER: unknown flag"},
      {"something after the last track", "TRACK AUDIO\nFILE \"disc.bin\" 0\n}\n", "3: unexpected }"},
  };
  for (const RefusalCase& c : cases) ExpectRefusal(ReadTocFile, c);
  std::string hundred;
  for (int n = 0; n < 100; ++n) hundred += "TRACK AUDIO\nSILENCE 1\n";
  ExpectRefusal(ReadTocFile, {"100 tracks", hundred, "199: track 100: a disc holds at most 99"});
}

TEST(TocFile, RefusesATrackPastTheEndOfItsFile) {
  // 30 seconds are 2250 frames of 2352 bytes, the 5292000 bytes that the offset case reports.
  const std::map<std::string, MemoryFiles::File> thirty_seconds{{"disc.bin", Binary(Msf(0, 30, 0))}};
  // A start beyond the file is refused at its FILE, but one exactly at the end at TRACK, because
  // the items then add up to nothing. A start set by START or PREGAP needs something after it, so
  // one at 10 seconds in a track of 10 seconds is refused too. The limit in the last row is
  // (477218 * 60 + 35) * 75 + 23 = 2147483648 frames, or 2^31. Two files of 2^30 frames reach it
  // exactly, so a total equal to the limit is already too long.
  const RefusalCase cases[] = {
      {"a length past the end", "TRACK AUDIO\nFILE \"disc.bin\" 0 01:00:00\n",
       "2: 01:00:00 from 00:00:00 runs past the end of disc.bin (00:30:00)", thirty_seconds},
      {"a start past the end", "TRACK AUDIO\nFILE \"disc.bin\" 00:40:00\n",
       "2: the start 00:40:00 lies past the end of disc.bin (00:30:00)", thirty_seconds},
      {"a start at the end", "TRACK AUDIO\nFILE \"disc.bin\" 00:30:00\n",
       "1: track 1 lays out nothing: its items add up to 00:00:00", thirty_seconds},
      {"a START after the track's end", "TRACK AUDIO\nFILE \"disc.bin\" 0 00:10:00\nSTART 00:20:00\n",
       "3: nothing of track 1 follows its start at 00:20:00 (it lays out 00:10:00)", thirty_seconds},
      {"START as a track's last statement", "TRACK AUDIO\nFILE \"disc.bin\" 0 00:10:00\nSTART\n",
       "3: nothing of track 1 follows its start at 00:10:00 (it lays out 00:10:00)", thirty_seconds},
      {"a PREGAP with nothing after it", "TRACK AUDIO\nFILE \"disc.bin\" 0\nTRACK AUDIO\nPREGAP 00:02:00\n",
       "4: nothing of track 2 follows its start at 00:02:00 (it lays out 00:02:00)", thirty_seconds},
      {"an offset past the end", "TRACK AUDIO\nFILE \"disc.bin\" #99999999 0\n",
       "2: #99999999 lies past the end of disc.bin (5292000 bytes)", thirty_seconds},
      {"a missing file", "TRACK AUDIO\nFILE \"gone.bin\" 0\n", "2: gone.bin: not found beside the sheet", thirty_seconds},
      {"a missing file after SILENCE", "CD_DA\nTRACK AUDIO\nSILENCE 00:02:00\nFILE \"gone.bin\" 0\n",
       "4: gone.bin: not found beside the sheet", thirty_seconds},
      {"a WAV file no decoder reads", "TRACK AUDIO\nFILE \"disc.wav\" 0\n", "2: disc.wav: no decoder reads it",
       {{"disc.wav", Binary(10)}}},
      {"tracks longer than any disc", "TRACK AUDIO\nFILE \"huge.bin\" 0\nFILE \"huge.bin\" 0\n",
       "3: the tracks run past 477218:35:23, longer than any disc", {{"huge.bin", Binary(std::int64_t{1} << 30)}}},
  };
  for (const RefusalCase& c : cases) ExpectRefusal(ReadTocFile, c);
}

// Regression: a .toc in UTF-16 was refused, and one in Windows-1252 kept
// bytes that are no UTF-8 in its titles.
TEST(TocFile, TitlesInTheEncodingsSheetsAreWrittenIn) {
  struct Case {
    const char* what;
    std::string toc;
    const char* title;
  };
  // In Windows-1252 0x93 and 0x94 are curly quotes, which belong to the title and do not close it.
  // The literal is split after \x93 because the C of Caf would be read as one more hex digit. The
  // last row mixes both ways to write a character: its text is UTF-8, yet the escape \351 still
  // means the Latin-1 code 0xE9.
  const Case cases[] = {
      {"UTF-16LE", Utf16(u"TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"\u00e9\" } }\nSILENCE 1\n", false), "\xC3\xA9"},
      {"Windows-1252", "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"\x93" "Caf\xE9\x94\" } }\nSILENCE 1\n",
       "\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D"},
      {"UTF-8 and an escape", "TRACK AUDIO\nCD_TEXT { LANGUAGE 0 { TITLE \"\xE2\x99\xAB \\351\" } }\nSILENCE 1\n",
       "\xE2\x99\xAB \xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left empty, as SILENCE is the only item in these sheets and there is no file to measure.
    MemoryFiles files;
    DiscTable disc;
    ASSERT_EQ(Shown(ReadTocFile(c.toc, files.Measure(), disc)), "0: ");
    EXPECT_EQ(disc.tracks[0].details.title, c.title);
  }
}

}  // namespace
}  // namespace dubsort::testing
