/*
 * Checks how a disc's table of tracks turns into the 44-byte .CDA records read from a drive. The
 * first tests build a DiscTable by hand and compare the record, the serial and the lookup by name
 * with worked values. The CdImage tests write a sheet and its binary file into a temporary folder,
 * map the sheet to a drive letter, and compare what the reading leaves in the track table. In
 * these tests 75 ends the reading of a disc that could be read, 72 stands for an unreadable image
 * and 68 for a device that is no CD drive.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/disc_table.h"
#include "acquire/places/disc_reader.h"
#include "acquire/places/host_errors.h"
#include "acquire/places/host_track_files.h"
#include "host_fixtures.h"
#include "support/test_program.h"

namespace dubsort::testing {
namespace {

namespace fs = std::filesystem;

// Reads four bytes, lowest first, by starting at the highest: 24 00 00 00 in hex gives 36. Without
// the cast to an unsigned byte, a value from 0x80 up could be sign-extended and spoil the bits
// above it.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Appends byte by byte so that zeros stay in the string; one made from a plain literal would end
// at the first zero.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// A track is its number, whether it is audio, its start and its length in sectors. Starts count
// from 0, which is 150 sectors (two seconds) after absolute zero.
DiscTable Table(std::initializer_list<DiscTrack> tracks, std::int32_t lead_out) { return {tracks, lead_out}; }

// ---- The generated record (no libcdio needed) ----

TEST(TrackFileRecord, IsTheStandardFortyFourByteRecord) {
  // Track 4 starting at sector 70135 (15:37.10 from absolute zero), 23732
  // sectors (5:16.32) long.
  const DiscTable disc = Table({{1, true, 0, 20000}, {2, true, 20000, 25000}, {3, true, 45000, 25135},
                                {4, true, 70135, 23732}},
                               93867);
  const std::string record = TrackFileRecord(disc, disc.tracks[3]);
  // Stops the test here on a wrong size, since the reads below need all 44 bytes.
  ASSERT_EQ(record.size(), 44u);
  EXPECT_EQ(record.substr(0, 4), "RIFF");
  // Both lengths leave out what precedes them: 44 - 8 = 36 here, and 44 - 20 = 24 for the fmt
  // chunk.
  EXPECT_EQ(Get32(record, 4), 36u);
  EXPECT_EQ(record.substr(8, 8), "CDDAfmt ");
  EXPECT_EQ(Get32(record, 16), 24u);
  EXPECT_EQ(record.substr(20, 4), Bytes({1, 0, 4, 0}));  // version 1, track 4
  EXPECT_EQ(Get32(record, 24), DiscSerial(disc));
  // The sector number is stored without the 150 sectors that the time at byte 36 includes.
  EXPECT_EQ(Get32(record, 28), 70135u);
  EXPECT_EQ(Get32(record, 32), 23732u);
  // Frame, second, minute, then a zero: 70135 + 150 = 70285 sectors are 937 seconds and 10 frames,
  // so 15:37.10.
  EXPECT_EQ(record.substr(36, 4), Bytes({10, 37, 15, 0}));
  EXPECT_EQ(record.substr(40, 4), Bytes({32, 16, 5, 0}));
}

TEST(TrackFileRecord, TheFirstTrackStartsTwoSecondsIn) {
  const DiscTable disc = Table({{1, true, 0, 4500}}, 4500);
  // Sector 0 plus 150 gives 0:02.00, and 4500 sectors are 60 seconds, so 1:00.00.
  EXPECT_EQ(TrackFileRecord(disc, disc.tracks[0]).substr(36, 8), Bytes({0, 2, 0, 0, 0, 0, 1, 0}));
}

// Each start is packed as minute, second and frame, one byte each: 1000 + 150 = 1150 sectors are
// 0:15.25, or 0x000F19. The correction for short discs adds plain sector counts instead, here 150
// and 3000 + 150.
TEST(DiscSerial, SumsTheTrackStartsAndCorrectsShortDiscs) {
  // Absolute starts 0:02.00, 0:15.25 and 1:08.50.
  EXPECT_EQ(DiscSerial(Table({{1, true, 0, 1000}, {2, true, 1000, 4000}, {3, true, 5000, 1000}}, 6000)),
            0x000200u + 0x000F19u + 0x010832u);
  // Fewer than three tracks: plus the first start and the lead-out, absolute.
  EXPECT_EQ(DiscSerial(Table({{1, true, 0, 1000}, {2, true, 1000, 2000}}, 3000)),
            0x000200u + 0x000F19u + 150u + 3150u);
  // An empty table has no first start to correct with, and its lead-out is not added either.
  EXPECT_EQ(DiscSerial(Table({}, 0)), 0u);
}

TEST(DiscTrackFile, ShowsOneFilePerAudioTrackOnly) {
  // Track 10 stands third, so a lookup by position instead of by number would fail.
  const DiscTable disc = Table({{1, true, 0, 1000}, {2, false, 1000, 1000}, {10, true, 2000, 1000}}, 3000);
  EXPECT_EQ(DiscTrackFile(disc, "TRACK01.CDA"), TrackFileRecord(disc, disc.tracks[0]));
  EXPECT_EQ(DiscTrackFile(disc, "track01.cda"), TrackFileRecord(disc, disc.tracks[0]));
  EXPECT_EQ(DiscTrackFile(disc, "Track10.Cda"), TrackFileRecord(disc, disc.tracks[2]));
  // Track 2 is on the disc but is data; 3 and 0 are not on it. The other names break the pattern
  // of exactly two digits and the extension.
  for (const char* name : {"TRACK02.CDA", "TRACK03.CDA", "TRACK00.CDA", "TRACK1.CDA", "TRACK001.CDA",
                           "TRACK01.CDA ", "TRACK01.WAV", "TRACKx1.CDA", "", "TRACK-1.CDA"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(DiscTrackFile(disc, name), std::nullopt);
  }
}

// ---- Disc images ----

struct ImageTrack {
  bool audio;
  std::int32_t sectors;
};

// Writes `base`.cue and `base`.bin (sparse: only its size matters) with the
// tracks one after another, and gives the table they should read as.
DiscTable MakeCueImage(const TempFolder& folder, const std::string& base, const std::vector<ImageTrack>& tracks) {
  std::string cue = "FILE \"" + base + ".bin\" BINARY\n";
  DiscTable disc;
  std::int32_t at = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    char line[64];
    // Minutes, seconds and frames at 75 a second: sector 18412 gives 04:05:37.
    std::snprintf(line, sizeof line, "  TRACK %02d %s\n    INDEX 01 %02d:%02d:%02d\n", number,
                  tracks[i].audio ? "AUDIO" : "MODE1/2352", at / 4500, at / 75 % 60, at % 75);
    cue += line;
    disc.tracks.push_back({number, tracks[i].audio, at, tracks[i].sectors});
    at += tracks[i].sectors;
  }
  disc.lead_out = at;
  WriteFile(folder / (base + ".cue"), cue);
  WriteFile(folder / (base + ".bin"), "");
  // The sheet states no length for the last track, so it has to come from this size. The cast
  // comes before the multiplication, which would overflow 32 bits above 913045 sectors.
  fs::resize_file(folder / (base + ".bin"), static_cast<std::uintmax_t>(at) * 2352);
  return disc;
}

std::int32_t Sectors(int minutes, int seconds, int frames) { return (minutes * 60 + seconds) * 75 + frames; }

class CdImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running.
    if (!HostReadsDiscs()) GTEST_SKIP() << "built without libcdio: no CD drives or disc images";
  }
  TempFolder folder;
};

TEST_F(CdImage, AnAudioDiscShowsItsTracksWithTheirLengths) {
  const DiscTable disc = MakeCueImage(folder, "album", {{true, Sectors(4, 5, 37)}, {true, Sectors(0, 59, 74)},
                                                        {true, Sectors(12, 0, 0)}, {true, Sectors(0, 2, 1)}});
  HostRun run(MapDrive('D', folder / "album.cue"));
  EXPECT_EQ(run.Read(), 75);
  ASSERT_EQ(run.state().TrackCount, 4);
  // Frames become hundredths, rounded to the nearest: 37 frames are 49.33, shown as 49, and 74 are
  // 98.67, shown as 99.
  const int expected[][3] = {{4, 5, 49}, {0, 59, 99}, {12, 0, 0}, {0, 2, 1}};
  // The track table is indexed by track number, from 1; the expected rows and the disc's tracks
  // count from 0.
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(run.state().TrackMinutes[n], expected[n - 1][0]);
    EXPECT_EQ(run.state().TrackSeconds[n], expected[n - 1][1]);
    EXPECT_EQ(run.state().TrackHundredths[n], expected[n - 1][2]);
    std::string bytes;
    ASSERT_EQ(run.files->ReadStart("D:\\TRACK0" + std::to_string(n) + ".CDA", 44, bytes), 0);
    EXPECT_EQ(bytes, TrackFileRecord(disc, disc.tracks[static_cast<std::size_t>(n - 1)]));
  }
  EXPECT_EQ(ScreenText(run.console.screen()), "Accessing CD-ROM...");
}

TEST_F(CdImage, AMixedDiscEndsAtItsDataTrack) {
  MakeCueImage(folder, "extra", {{true, Sectors(3, 0, 0)}, {true, Sectors(4, 30, 15)}, {false, Sectors(20, 0, 0)}});
  HostRun run(MapDrive('D', folder / "extra.cue"));
  EXPECT_EQ(run.Read(), 75);
  EXPECT_EQ(run.state().TrackCount, 2);
  EXPECT_EQ(run.state().TrackMinutes[2], 4);
  EXPECT_EQ(run.state().TrackSeconds[2], 30);
  EXPECT_EQ(run.state().TrackHundredths[2], 20);
  std::string bytes;
  EXPECT_EQ(run.files->ReadStart("D:\\TRACK03.CDA", 43, bytes), 75);
}

TEST_F(CdImage, ADiscThatStartsWithDataShowsNoTrackFiles) {
  struct Case {
    const char* what;
    std::vector<ImageTrack> tracks;
  };
  const Case cases[] = {
      {"data only", {{false, Sectors(40, 0, 0)}}},
      {"data, then audio", {{false, Sectors(10, 0, 0)}, {true, Sectors(3, 0, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder image;
    MakeCueImage(image, "data", c.tracks);
    HostRun run(MapDrive('E', image / "data.cue"), "e");
    EXPECT_EQ(run.Read(), 75);
    EXPECT_EQ(run.state().TrackCount, 0);
  }
}

TEST_F(CdImage, TrackFileNamesAreMatchedInAnyCase) {
  MakeCueImage(folder, "DISC", {{true, Sectors(1, 2, 3)}});
  // The sheet names "DISC.bin"; the file on disk is "DISC.BIN".
  fs::rename(folder / "DISC.cue", folder / "DISC.CUE");
  fs::rename(folder / "DISC.bin", folder / "DISC.BIN");
  const auto files = OpenHostTrackFiles(MapDrive('D', folder / "DISC.CUE"));
  std::string bytes;
  EXPECT_EQ(files->ReadStart("d:\\track01.cda", 43, bytes), 0);
  EXPECT_EQ(bytes.size(), 43u);
  // 43 bytes leave off only the closing zero, so from byte 40 the frame, second and minute of the
  // length remain.
  EXPECT_EQ(bytes.substr(40), Bytes({3, 2, 1}));
  EXPECT_EQ(files->ReadStart("D:\\TRACK1.CDA", 43, bytes), 75);
}

// A .toc's FILE named in full is read where it stands.
TEST_F(CdImage, ACdrdaoTocImageIsReadToo) {
  const std::string bin = folder / "session.bin";
  WriteFile(folder / "session.toc",
            "CD_DA\n"
            "TRACK AUDIO\n"
            "FILE \"" + bin + "\" 0 03:22:10\n"
            "TRACK AUDIO\n"
            "FILE \"" + bin + "\" 03:22:10 01:37:65\n");
  WriteFile(folder / "session.bin", "");
  // 03:22:10 and 01:37:65 are 15160 and 7340 sectors, together the 22500 of five minutes, so the
  // second track ends just where the file does.
  fs::resize_file(folder / "session.bin", static_cast<std::uintmax_t>(Sectors(5, 0, 0)) * 2352);
  HostRun run(MapDrive('D', folder / "session.toc"));
  EXPECT_EQ(run.Read(), 75);
  ASSERT_EQ(run.state().TrackCount, 2);
  EXPECT_EQ(run.state().TrackMinutes[1], 3);
  EXPECT_EQ(run.state().TrackSeconds[1], 22);
  EXPECT_EQ(run.state().TrackHundredths[1], 13);
  EXPECT_EQ(run.state().TrackMinutes[2], 1);
  EXPECT_EQ(run.state().TrackSeconds[2], 37);
  EXPECT_EQ(run.state().TrackHundredths[2], 87);
}

TEST_F(CdImage, WhatLibcdioCannotReadIsAnUnknownMedium) {
  MakeCueImage(folder, "good", {{true, Sectors(1, 0, 0)}});
  WriteFile(folder / "garbage.cue", "this is not a cue sheet\n");
  WriteFile(folder / "orphan.cue", "FILE \"orphan.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  // The copy holds nothing but zeros, so there is no ISO 9660 volume descriptor to find under the
  // .iso name.
  fs::copy_file(folder / "good.bin", folder / "disc.iso");
  for (const char* image : {"garbage.cue", "orphan.cue", "disc.iso"}) {
    SCOPED_TRACE(image);
    HostRun run(MapDrive('D', folder / image));
    EXPECT_EQ(run.Read(), 72);
    EXPECT_EQ(run.state().TrackCount, 0);
  }
}

// A character device that knows no CD requests is some other unit.
TEST_F(CdImage, ADeviceThatIsNoCdDriveIsAnUnknownUnit) {
  HostRun run(MapDrive('D', "/dev/null"));
  EXPECT_EQ(run.Read(), 68);
}

}  // namespace
}  // namespace dubsort::testing
