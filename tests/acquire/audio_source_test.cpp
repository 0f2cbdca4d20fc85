// Folders of audio files and playlists as drives: which files are tracks,
// in which order, with which lengths, titles and codes.
#include <gtest/gtest.h>

#if DUBSORT_TEST_AUDIO

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "acquire/places/folder_reader.h"
#include "acquire/places/host_track_files.h"
#include "audio_fixtures.h"
#include "encoded_fixtures.h"
#include "host_fixtures.h"
#include "formats/text_fixtures.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

namespace fs = std::filesystem;

struct Length {
  int minutes, seconds, hundredths;
  bool operator==(const Length&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Length& l) {
  return out << l.minutes << ":" << l.seconds << "." << l.hundredths;
}

std::vector<Length> Lengths(HostRun& run) {
  std::vector<Length> lengths;
  for (int n = 1; n <= run.state().TrackCount; ++n) {
    lengths.push_back({run.state().TrackMinutes[n], run.state().TrackSeconds[n], run.state().TrackHundredths[n]});
  }
  return lengths;
}

std::vector<std::string> Titles(HostRun& run) {
  std::vector<std::string> titles;
  for (int n = 1; n <= run.state().TrackCount; ++n) titles.push_back(run.program.track_details[n].title);
  return titles;
}

// ---- Natural order ----

TEST(NaturalLess, NumbersAsNumbersLettersInEitherCase) {
  const std::vector<std::string> sorted = {
      "1 intro.flac", "2 x.flac", "02 y.flac", "10 x.flac", "Abc.flac", "abd.flac",
      "track2.flac",  "Track10.flac", "track10b.flac", "z.flac",
  };
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(NaturalLess(sorted[i], sorted[i + 1])) << sorted[i] << " < " << sorted[i + 1];
    EXPECT_FALSE(NaturalLess(sorted[i + 1], sorted[i])) << sorted[i + 1] << " < " << sorted[i];
  }
  // Names that differ only in case or in leading zeros still have one order.
  EXPECT_NE(NaturalLess("a.flac", "A.flac"), NaturalLess("A.flac", "a.flac"));
  EXPECT_NE(NaturalLess("01.flac", "1.flac"), NaturalLess("1.flac", "01.flac"));
  EXPECT_FALSE(NaturalLess("a.flac", "a.flac"));
  // Digit runs longer than any integer.
  EXPECT_TRUE(NaturalLess("99999999999999999999999 a", "100000000000000000000000 a"));
}

// ---- Folders of audio files ----

TEST(AudioFolder, TracksInNaturalOrderWithTheirExactLengths) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "10 ten.flac", kFlac, 48000, 240));      // 0.5 hundredths: 0:00.00
  ASSERT_TRUE(WriteSound(folder / "2 two.flac", kFlac, 48000, 720));       // 1.5 hundredths: 0:00.02
  ASSERT_TRUE(WriteSound(folder / "1 one.wav", kWav, 44100, 441));         // 0:00.01
  ASSERT_TRUE(WriteSound(folder / "3 THREE.OGG", kOgg, 44100, 44100 * 2 + 22050));  // 0:02.50
  ASSERT_TRUE(WriteSound(folder / "4 four.wav", kWav, 1000, 1000 * 125 + 5));        // 12500.5: 2:05.00
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);  // after the last file, as after a disc's last track
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 0, 1}, {0, 0, 2}, {0, 2, 50}, {2, 5, 0}, {0, 0, 0}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"1 one", "2 two", "3 THREE", "4 four", "10 ten"}));
  EXPECT_EQ(run.program.track_details[1].path, "1 one.wav");
  EXPECT_EQ(ScreenText(run.console.screen()), "Accessing CD-ROM...");
}

TEST(AudioFolder, WhatIsNotAnAudioFileIsPassedOver) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "01.flac", kFlac, 44100, 44100));
  ASSERT_TRUE(WriteSound(folder / "02.flac", kFlac, 44100, 88200));
  ASSERT_TRUE(WriteSound(folder / ".hidden.flac", kFlac, 44100, 441));
  for (const char* name : {"cover.jpg", "rip.log", "disc.cue", "list.m3u", "info.nfo", "flac", "TRACK.CDA"}) {
    WriteFile(folder / name, "not audio");
  }
  fs::create_directory(folder / "00 extras.flac");
  fs::create_directory(folder / "00 sub");
  ASSERT_TRUE(WriteSound(folder / "00 sub/00.flac", kFlac, 44100, 441));  // folders are not entered
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 1, 0}, {0, 2, 0}}));
}

// One that no decoder reads ends the disc there, as a damaged track would,
// and the reason names the file.
TEST(AudioFolder, AFileThatIsNotAudioEndsTheDiscWith72) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "1.flac", kFlac, 44100, 44100));
  WriteFile(folder / "2.flac", "this is text");
  ASSERT_TRUE(WriteSound(folder / "3.flac", kFlac, 44100, 44100));
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 72);
  EXPECT_EQ(run.state().TrackCount, 1);
  EXPECT_EQ(run.state().ReadFailureCode, 72);
  EXPECT_EQ(run.program.refusal, folder / "2.flac: libFLAC finds no FLAC stream in it");
}

TEST(AudioFolder, AZeroLengthWavIsATrackLikeAnyOther) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "a.wav", kWav, 44100, 0));
  ASSERT_TRUE(WriteSound(folder / "b.wav", kWav, 44100, 441));
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 0, 0}, {0, 0, 1}}));
}

TEST(AudioFolder, AFifoNamedLikeAudioEndsTheDiscAtOnce) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "1.flac", kFlac, 44100, 441));
  ASSERT_EQ(mkfifo((folder / "2.flac").c_str(), 0600), 0);
  HostRun run(MapDrive('D', folder.path()));
  auto reading = std::async(std::launch::async, [&] { return run.Read(); });
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(reading.get(), 75);
  EXPECT_EQ(run.state().TrackCount, 1);
}

// Names are bytes: one that is no UTF-8 names its file all the same.
TEST(AudioFolder, NamesThatAreNoUtf8AreReadAsTheyStand) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "1 \xff\xfe.flac", kFlac, 44100, 441));
  ASSERT_TRUE(WriteSound(folder / "2 \xc3(.wav", kWav, 44100, 882));
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 0, 1}, {0, 0, 2}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"1 \xff\xfe", "2 \xc3("}));
}

// Tags name the track; without them, the file's name does.
TEST(AudioFolder, TitlesComeFromTheTagsOrTheName) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "1 x.flac", kFlac, 44100, 441, "Tagged Title", "Tagged Artist"));
  ASSERT_TRUE(WriteSound(folder / "2 y.flac", kFlac, 44100, 441));
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"Tagged Title", "2 y"}));
  EXPECT_EQ(run.program.track_details[1].artist, "Tagged Artist");
  EXPECT_EQ(run.program.track_details[2].artist, "");
}

// Regression: TagLib measured M4A files, its milliseconds halved to even
// once more on the way to hundredths, and the AAC encoder's priming counted
// in. Now FFmpeg counts them, as its own tools do.
TEST(AudioFolder, M4aLengthsAndTagsAsFfmpegCountsThem) {
  const std::string missing = MissingTools({"ffmpeg", "ffprobe"});
  if (!missing.empty()) GTEST_SKIP() << "missing: " << missing << " (.ci/run installs it)";
  TempFolder folder;
  const std::string source = folder / "source.wav";
  ASSERT_TRUE(WriteSound(source, kWav, 48000, 48000 + 240));
  struct Made {
    std::string name, codec, tags;
  };
  const Made made[] = {
      {"1 aac.m4a", "aac", "-metadata title='AAC Title' -metadata artist='AAC Artist'"},
      {"2 alac.m4a", "alac", ""},
  };
  for (const Made& m : made) {
    ASSERT_TRUE(RunQuietly("ffmpeg -v error -i " + Quoted(source) + " -c:a " + m.codec + " " + m.tags + " " +
                           Quoted(folder / m.name)));
  }
  std::filesystem::remove(source);
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  // 48240 samples: 100.5 hundredths, to the even 1.00 s.
  EXPECT_EQ(DemuxedFrames(folder / "1 aac.m4a"), 48240);
  EXPECT_EQ(DecodedFrames(folder / "2 alac.m4a"), 48240);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 1, 0}, {0, 1, 0}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"AAC Title", "2 alac"}));
  EXPECT_EQ(run.program.track_details[1].artist, "AAC Artist");
  EXPECT_EQ(run.program.track_details[2].artist, "");
}

// A CD's root folder is read as it always was, whatever else lies in it.
TEST(AudioFolder, AFolderWithTrackFilesIsReadAsACd) {
  TempFolder folder;
  WriteFile(folder / "TRACK01.CDA", TrackBytes(3, 45, 74));
  ASSERT_TRUE(WriteSound(folder / "bonus.flac", kFlac, 44100, 441));
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{3, 45, 99}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{""}));
}

TEST(AudioFolder, StopsAt99Tracks) {
  TempFolder folder;
  for (int n = 1; n <= 101; ++n) ASSERT_TRUE(WriteSound(folder / (std::to_string(n) + ".wav"), kWav, 100, n));
  HostRun run(MapDrive('D', folder.path()));
  EXPECT_EQ(run.Read(), std::nullopt);
  EXPECT_EQ(run.state().TrackCount, 99);
  EXPECT_EQ(run.state().TrackHundredths[99], 99);
}

// ---- Playlists ----

class Playlist : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteSound(folder / "a.flac", kFlac, 8000, 8000 * 65 + 120, "A Title", "A Artist"));  // 1:05.02
    ASSERT_TRUE(WriteSound(folder / "b.wav", kWav, 44100, 441));                                       // 0:00.01
    fs::create_directory(folder / "sub");
    ASSERT_TRUE(WriteSound(folder / "sub/c.flac", kFlac, 44100, 44100 * 2));  // 0:02.00
  }

  // Reads the playlist `text` written as `name` in the folder.
  HostRun& Read(const std::string& name, const std::string& text, std::optional<int> expected) {
    WriteFile(folder / name, text);
    run = std::make_unique<HostRun>(MapDrive('D', folder / name));
    EXPECT_EQ(run->Read(), expected);
    return *run;
  }

  TempFolder folder;
  std::unique_ptr<HostRun> run;
};

TEST_F(Playlist, M3uEntriesInPlaylistOrder) {
  HostRun& run = Read("list.m3u", "#EXTM3U\nsub/c.flac\n\n# a comment\nb.wav\n" + (folder / "a.flac") + "\n", 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 2, 0}, {0, 0, 1}, {1, 5, 2}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"c", "b", "A Title"}));
  EXPECT_EQ(run.program.track_details[1].path, "sub/c.flac");
}

// The same list in every form a playlist may take gives the same tracks.
TEST_F(Playlist, LineEndsByteOrderMarkAndPls) {
  const std::vector<Length> expected = {{0, 0, 1}, {0, 2, 0}};
  EXPECT_EQ(Lengths(Read("crlf.m3u8", "#EXTM3U\r\n#EXTINF:1,B\r\nb.wav\r\nsub/c.flac\r\n", 75)), expected);
  EXPECT_EQ(Lengths(Read("bom.m3u8", "\xEF\xBB\xBF" "b.wav\nsub/c.flac", 75)), expected);
  EXPECT_EQ(Lengths(Read("list.pls", "[playlist]\r\nFile2=sub/c.flac\r\nFile1=b.wav\r\nTitle1=B\r\nLength1=9\r\n"
                                     "NumberOfEntries=2\r\nVersion=2\r\n", 75)),
            expected);
}

// The file's length wins; the playlist's stands in where the file is gone.
TEST_F(Playlist, AMissingEntryWithALengthKeepsItsPlace) {
  HostRun& run = Read("list.m3u",
                      "#EXTM3U\n#EXTINF:999,Ignored - Because The File Is There\nb.wav\n"
                      "#EXTINF:215.125,The Band - Gone Song\ngone.flac\n"
                      "#EXTINF:61,Radio\nhttp://example.invalid/stream.mp3\n"
                      "sub/c.flac\n",
                      75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 0, 1}, {3, 35, 12}, {1, 1, 0}, {0, 2, 0}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"Because The File Is There", "Gone Song", "Radio", "c"}));
  EXPECT_EQ(run.program.track_details[2].artist, "The Band");
  EXPECT_EQ(run.program.track_details[3].path, "http://example.invalid/stream.mp3");
  // Each length the playlist gives in place of its file's is marked, and
  // the user told why.
  std::vector<bool> from_list;
  for (int n = 1; n <= 4; ++n) from_list.push_back(run.program.track_details[n].length_from_list);
  EXPECT_EQ(from_list, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(run.program.remarks,
            (std::vector<std::string>{
                folder / "list.m3u" + ":5: gone.flac: no such file, so the playlist's 3:35.12 stands in",
                folder / "list.m3u" + ":7: http://example.invalid/stream.mp3: a stream, not a file, so the playlist's "
                                      "1:01.00 stands in"}));
  EXPECT_EQ(run.program.refusal, "");
}

TEST_F(Playlist, AMissingEntryWithoutALengthEndsTheDisc) {
  HostRun& run = Read("list.m3u", "b.wav\n#EXTINF:-1,Unknown\ngone.flac\nsub/c.flac\n", 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 0, 1}}));
  EXPECT_EQ(run.state().ReadFailureCode, 75);
  EXPECT_EQ(run.program.refusal, folder / "list.m3u" + ":3: gone.flac: no such file");
  EXPECT_EQ(run.program.remarks, std::vector<std::string>{});
}

// The entry's own tags win over the playlist's title.
TEST_F(Playlist, TheFilesTagsWinOverThePlaylistsTitle) {
  HostRun& run = Read("list.m3u", "#EXTINF:65,Other Artist - Other Title\na.flac\n#EXTINF:1,Only A Title\nb.wav\n", 75);
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"A Title", "Only A Title"}));
  EXPECT_EQ(run.program.track_details[1].artist, "A Artist");
  EXPECT_EQ(run.program.track_details[2].artist, "");
}

TEST_F(Playlist, EntriesThatAreNoAudio) {
  struct Case {
    const char* what;
    std::string text;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {"itself", "b.wav\nlist.m3u\n", 72, ":2: list.m3u: not an audio file"},
      {"a text file", "b.wav\nnotes.txt\n", 72, ":2: notes.txt: not an audio file"},
      {"a folder", "b.wav\nsub\n", 75, ":2: sub: a folder, not a file"},
      {"a folder named like audio", "b.wav\nsub/\n", 75, ":2: sub/: a folder, not a file"},
      {"a file with an audio name that is not audio", "b.wav\nfake.mp3\n", 72,
       ":2: fake.mp3: libmpg123 finds no MPEG audio frame in it"},
      {"a URL without a length", "b.wav\nhttps://example.invalid/a.flac\n", 75,
       ":2: https://example.invalid/a.flac: a stream, not a file"},
      {"a path with a NUL", std::string("b.wav\nb.wav\0x.flac\n", 19), 75,
       std::string(":2: b.wav\0x.flac: a name with a NUL byte", 40)},
      {"a path with invalid UTF-8", "b.wav\n\xff\xfe.flac\n", 75, ":2: \xC3\xBF\xC3\xBE.flac: no such file"},
      {"a line of a megabyte", "b.wav\n" + std::string(1 << 20, 'x') + ".flac\n", 75,
       ":2: " + std::string(200, 'x') + "...: no such file"},
  };
  WriteFile(folder / "notes.txt", "notes");
  WriteFile(folder / "fake.mp3", std::string(2000, '\x55'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRun& run = Read("list.m3u", c.text, c.code);
    EXPECT_EQ(run.state().TrackCount, 1);
    EXPECT_EQ(run.program.refusal, folder / "list.m3u" + c.reason);
  }
}

// As VLC and Rhythmbox write them: file URLs, percent-encoded, of no host
// or this one.
TEST_F(Playlist, FileUrlsNameTheirFiles) {
  ASSERT_TRUE(WriteSound(folder / "x y%.wav", kWav, 44100, 44100 * 3));
  const std::string url = "file://" + (folder / "x%20y%25.wav");
  HostRun& run = Read("urls.m3u", "#EXTINF:9,Stand-in\n" + url + "\nfile://localhost" + (folder / "b.wav") + "\n", 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 3, 0}, {0, 0, 1}}));
  EXPECT_EQ(run.program.track_details[1].path, url);
  EXPECT_EQ(run.program.remarks, std::vector<std::string>{});
  // A file URL of another machine is a stream here.
  HostRun& other = Read("other.m3u", "file://elsewhere" + (folder / "b.wav") + "\n", 75);
  EXPECT_EQ(other.state().TrackCount, 0);
  EXPECT_EQ(other.program.refusal, folder / "other.m3u" + ":1: file://elsewhere" + (folder / "b.wav") +
                                       ": a stream, not a file");
}

// A playlist written on Windows: paths with "\", relative or with a drive
// letter, found as a cue sheet's files are (each part in any case, a drive
// path by its last parts); a name that holds "\" on this machine is taken
// as it stands first.
TEST_F(Playlist, WindowsPathsAreFoundAsSheetsFindTheirFiles) {
  fs::create_directories(folder / "lists/Album");
  ASSERT_TRUE(WriteSound(folder / "lists/Album/e.wav", kWav, 44100, 44100 * 6));
  ASSERT_TRUE(WriteSound(folder / "lists/d.wav", kWav, 44100, 44100 * 7));
  ASSERT_TRUE(WriteSound(folder / "lists/AC\\DC.wav", kWav, 44100, 44100 * 4));
  HostRun& run = Read("lists/win.m3u",
                      "..\\SUB\\C.flac\r\nC:\\Users\\me\\Music\\album\\E.WAV\r\nD:/Music/d.wav\r\nAC\\DC.wav\r\n"
                      "#EXTINF:5,Gone\r\nC:\\Music\\nowhere\\gone.flac\r\n",
                      75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 2, 0}, {0, 6, 0}, {0, 7, 0}, {0, 4, 0}, {0, 5, 0}}));
  EXPECT_EQ(Titles(run), (std::vector<std::string>{"c", "e", "d", "AC\\DC", "Gone"}));
  EXPECT_EQ(run.program.remarks,
            (std::vector<std::string>{folder / "lists/win.m3u" +
                                      ":6: C:\\Music\\nowhere\\gone.flac: no such file, so the playlist's 0:05.00 stands in"}));
}

// Regression: a playlist in Windows-1252 named its files by bytes that are
// no UTF-8 and showed its titles as "Caf?".
TEST_F(Playlist, TheEncodingsOfPlaylists) {
  ASSERT_TRUE(WriteSound(folder / "Caf\xC3\xA9.wav", kWav, 44100, 44100 * 3));  // as this machine names it
  ASSERT_TRUE(WriteSound(folder / "\xC9t\xE9.wav", kWav, 44100, 44100 * 4));      // as Windows wrote it
  const std::string kLegacy = "#EXTINF:3,Caf\xE9 \x96 Live\nCaf\xE9.wav\n\xC9t\xE9.wav\n";
  HostRun& m3u = Read("list.m3u", kLegacy, 75);
  EXPECT_EQ(Lengths(m3u), (std::vector<Length>{{0, 3, 0}, {0, 4, 0}}));
  EXPECT_EQ(Titles(m3u), (std::vector<std::string>{"Caf\xC3\xA9 \xE2\x80\x93 Live", "\xC3\x89t\xC3\xA9"}));
  // An .m3u8 is UTF-8: its bytes name the file they name.
  HostRun& m3u8 = Read("list.m3u8", kLegacy, 75);
  EXPECT_EQ(Lengths(m3u8), (std::vector<Length>{{0, 3, 0}, {0, 4, 0}}));
  EXPECT_EQ(m3u8.program.remarks,
            (std::vector<std::string>{folder / "list.m3u8" + ":2: Caf\xE9.wav: no such file, so the playlist's 0:03.00 stands in"}));
  HostRun& utf16 = Read("utf16.m3u8", testing::Utf16(u"#EXTINF:1,\u266b\r\nCaf\u00e9.wav\r\n", true), 75);
  EXPECT_EQ(Lengths(utf16), (std::vector<Length>{{0, 3, 0}}));
  EXPECT_EQ(Titles(utf16), (std::vector<std::string>{"\xE2\x99\xAB"}));
}

// A stand-in of more minutes than the track table holds is refused.
TEST_F(Playlist, AStandInOfMoreThan32767MinutesIsRefused) {
  HostRun& fits = Read("fits.m3u", "#EXTINF:1966079.99,Long\ngone.flac\n", 75);
  EXPECT_EQ(Lengths(fits), (std::vector<Length>{{32767, 59, 99}}));
  HostRun& run = Read("long.m3u", "b.wav\n#EXTINF:1966080,Longer\ngone.flac\n", 72);
  EXPECT_EQ(run.state().TrackCount, 1);
  EXPECT_EQ(run.program.refusal, "track 2 is longer than 32767 minutes");
}

// Regression (a planted fault went unnoticed): only the first 64 MB of a
// playlist are read, however large the file, and quickly.
TEST_F(Playlist, APlaylistOverTheSizeLimitIsReadToTheLimit) {
  WriteFile(folder / "huge.m3u", "b.wav\n");
  fs::resize_file(folder / "huge.m3u", std::uintmax_t{64} << 30);  // sparse: 64 GB of NULs
  HostRun run(MapDrive('D', folder / "huge.m3u"));
  auto reading = std::async(std::launch::async, [&] { return run.Read(); });
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(reading.get(), 75);
  EXPECT_EQ(run.state().TrackCount, 1);
  // The rest of the first 64 MB is one line of NULs.
  EXPECT_EQ(run.program.refusal, folder / "huge.m3u" + ":2: " + std::string(200, '\0') + "...: a name with a NUL byte");
}

// A playlist names what its user chose, inside the folder or not.
TEST_F(Playlist, PathsMayLeaveThePlaylistsFolder) {
  HostRun& run = Read("sub/up.m3u", "../b.wav\n" + (folder / "sub/c.flac") + "\n", 75);
  EXPECT_EQ(Lengths(run), (std::vector<Length>{{0, 0, 1}, {0, 2, 0}}));
}

TEST_F(Playlist, StopsAt99Entries) {
  std::string text;
  for (int n = 0; n < 150; ++n) text += "b.wav\n";
  HostRun& run = Read("long.m3u", text, std::nullopt);
  EXPECT_EQ(run.state().TrackCount, 99);
}

TEST_F(Playlist, AnEmptyPlaylistHasNoTracks) {
  HostRun& run = Read("empty.m3u", "", 75);
  EXPECT_EQ(run.state().TrackCount, 0);
}

TEST_F(Playlist, APlaylistThatIsNoFile) {
  fs::create_directory(folder / "dir.m3u");
  ASSERT_EQ(mkfifo((folder / "pipe.m3u").c_str(), 0600), 0);
  for (const auto& [name, code] : {std::pair{"missing.m3u", 76}, {"pipe.m3u", 68}}) {
    SCOPED_TRACE(name);
    HostRun run(MapDrive('D', folder / name));
    auto reading = std::async(std::launch::async, [&] { return run.Read(); });
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reading.get(), code);
  }
  // A folder named like a playlist is a folder.
  HostRun run(MapDrive('D', folder / "dir.m3u"));
  EXPECT_EQ(run.Read(), 75);
}

}  // namespace
}  // namespace dubsort::testing

#endif  // DUBSORT_TEST_AUDIO
