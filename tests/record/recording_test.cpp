// The parts of a recording that are worked out rather than decoded: the
// stereo mix, the even-loudness gains, the progress line, the sheets beside
// a side's file and the refusal of a track without audio.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "record/progress_line.h"
#include "record/record.h"
#include "record/side_file.h"
#include "record/side_sheets.h"
#include "record/track_signal.h"

namespace dubsort {
namespace {

// ---- The stereo mix ----

TEST(MixToStereo, EachChannelGoesLeftAndRightByItsShare) {
  constexpr float h = 0.70710678f;  // -3 dB
  constexpr ChannelOrder kWav = ChannelOrder::kWav, kVorbis = ChannelOrder::kVorbis;
  struct Case {
    const char* what;
    int channels;
    ChannelOrder order;
    // Each channel alone at full scale, mixed: its left and right.
    std::vector<std::pair<float, float>> shares;
  };
  // The back centre of 6.1 gets h * h, about 0.5 on each side: -3 dB for being split between both
  // and another -3 dB as a surround.
  const Case cases[] = {
      {"mono to both sides", 1, kWav, {{1, 1}}},
      {"stereo as it is", 2, kWav, {{1, 0}, {0, 1}}},
      {"3.0: the centre at -3 dB on both", 3, kWav, {{1, 0}, {0, 1}, {h, h}}},
      {"quad: the surrounds at -3 dB on their side", 4, kWav, {{1, 0}, {0, 1}, {h, 0}, {0, h}}},
      {"5.0", 5, kWav, {{1, 0}, {0, 1}, {h, h}, {h, 0}, {0, h}}},
      {"5.1: the LFE left out", 6, kWav, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, 0}, {0, h}}},
      {"6.1: the back centre a surround on both sides", 7, kWav,
       {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h * h, h * h}, {h, 0}, {0, h}}},
      {"7.1: back and side pairs", 8, kWav, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, 0}, {0, h}, {h, 0}, {0, h}}},
      // Vorbis's order: L C R, the surrounds, the LFE last.
      {"Vorbis mono", 1, kVorbis, {{1, 1}}},
      {"Vorbis 3.0", 3, kVorbis, {{1, 0}, {h, h}, {0, 1}}},
      {"Vorbis quad", 4, kVorbis, {{1, 0}, {0, 1}, {h, 0}, {0, h}}},
      {"Vorbis 5.0", 5, kVorbis, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}}},
      {"Vorbis 5.1", 6, kVorbis, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {0, 0}}},
      {"Vorbis 6.1", 7, kVorbis, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h * h, h * h}, {0, 0}}},
      {"Vorbis 7.1", 8, kVorbis, {{1, 0}, {h, h}, {0, 1}, {h, 0}, {0, h}, {h, 0}, {0, h}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The shares are indexed by channel below, so a row with too few of them has to stop here.
    ASSERT_EQ(c.shares.size(), static_cast<std::size_t>(c.channels));
    // Frame f holds channel f alone.
    std::vector<float> in(static_cast<std::size_t>(c.channels * c.channels), 0.0f);
    // Sets the diagonal of a square of frames by channels: for 5.1, frame 3 has its one at index 3
    // * 6 + 3 = 21, which is the LFE alone.
    for (int f = 0; f < c.channels; ++f) in[static_cast<std::size_t>(f * c.channels + f)] = 1;
    // No expected share is -9, so a sample that the mix leaves unwritten shows up, even where the
    // right answer is 0.
    std::vector<float> out(static_cast<std::size_t>(2 * c.channels), -9.0f);
    MixToStereo(in.data(), c.channels, c.order, c.channels, out.data());
    for (int f = 0; f < c.channels; ++f) {
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * f)], c.shares[static_cast<std::size_t>(f)].first) << "channel " << f;
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * f + 1)], c.shares[static_cast<std::size_t>(f)].second) << "channel " << f;
    }
  }
}

// ---- Even loudness ----

TEST(EvenGains, EveryTrackComesDownToTheQuietestWithItsPeakAtMinusOneOrBelow) {
  // Minus infinity would win any search for the quietest track and pull the others down without
  // end, so silent tracks have to be kept out of it.
  constexpr double kSilent = -std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<TrackLoudness> tracks;
    std::vector<EvenGain> gains;
  };
  // A track is its loudness and true peak, a gain its dB and how much of that the peak limit took.
  // In the second case the quietest track, at -18, would keep 0 dB, but its peak of -0.5 has to
  // come down to -1: gain -0.5, lowered by 0.5. The other needs -6, which puts its peak at -6.2,
  // so nothing more is taken.
  const Case cases[] = {
      {"the quietest keeps its level, the others come down to it",
       {{-14, -3}, {-20.5, -6}, {-9.25, -1.5}},
       {{-6.5, 0}, {0, 0}, {-11.25, 0}}},
      {"a gain that would raise a true peak above -1 dBTP is lowered",
       {{-18, -0.5}, {-12, -0.2}},
       {{-0.5, 0.5}, {-6, 0}}},
      {"a true peak above full scale: lowered below 0 dB",
       {{-11, 0.75}, {-10, -3}},
       {{-1.75, 1.75}, {-1, 0}}},
      {"rounded to hundredths of a dB; for the peak, down",
       {{-13.004, -0.004}, {-10, -5}, {-10.3333, -9}},
       {{-1, 1}, {-3, 0}, {-2.67, 0}}},
      {"silence takes no part and keeps its level",
       {{kSilent, kSilent}, {-16, -4}, {-12, -2}},
       {{0, 0}, {0, 0}, {-4, 0}}},
      {"all silent", {{kSilent, kSilent}}, {{0, 0}}},
      {"no tracks", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<EvenGain> gains = EvenGains(c.tracks);
    ASSERT_EQ(gains.size(), c.gains.size());
    for (std::size_t i = 0; i < gains.size(); ++i) {
      EXPECT_DOUBLE_EQ(gains[i].gain_db, c.gains[i].gain_db) << "track " << i;
      EXPECT_DOUBLE_EQ(gains[i].lowered, c.gains[i].lowered) << "track " << i;
    }
  }
}

// ---- The progress line ----

TEST(ProgressText, ABarOfTwentyCellsThePercentageAndTheTimeLeft) {
  struct Case {
    std::int64_t done, total;
    double elapsed;
    std::string text;
  };
  // Time left is elapsed * (total - done) / done: 13 s for 52 of 100 leaves 12 s. Cells and
  // percentage are cut, not rounded, so 999 of 1000 shows 19 cells and 99%. With nothing done
  // there is no rate and no time is shown, a total of 0 counts as finished, and minutes run past
  // 59 without hours.
  const Case cases[] = {
      {0, 100, 0, "SIDE ONE  [....................]   0%"},
      {52, 100, 13, "SIDE ONE  [##########..........]  52%  0:12 left"},
      {5, 100, 1, "SIDE ONE  [#...................]   5%  0:19 left"},
      {1, 3, 10, "SIDE ONE  [######..............]  33%  0:20 left"},
      {999, 1000, 999, "SIDE ONE  [###################.]  99%  0:01 left"},
      {10, 1000, 75, "SIDE ONE  [....................]   1%  123:45 left"},
      {100, 100, 30, "SIDE ONE  [####################] 100%"},
      {0, 0, 0, "SIDE ONE  [####################] 100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText("SIDE ONE", c.done, c.total, c.elapsed), c.text) << c.done;
}

// ---- The sheets beside a side's file ----

PlanTrack Track(int number, std::int64_t start, std::int64_t length, std::string title, std::string artist,
                std::string file) {
  PlanTrack track;
  track.number = number;
  track.start = start;
  track.length = length;
  track.details.title = std::move(title);
  track.details.artist = std::move(artist);
  // An empty file name leaves the audio list empty, which is how the tests below make a track
  // without audio.
  if (!file.empty()) track.details.audio = {{AudioPiece::Coding::kDecoded, std::move(file)}};
  return track;
}

// Times are in hundredths of a second. The starts include 5 s of leader and 3 s between tracks:
// 500 + 24550 + 300 = 25350. Quotes, a tab, a newline and empty details are there for the sheets
// to deal with.
const PlanSide kSide{"SIDE ONE",
                     {Track(3, 500, 24550, "Opening \"Night\"", "The Examples", "/music/01.flac"),
                      Track(7, 25350, 11999, "Tab\there", "", "/music/07.mp3"),
                      Track(9, 37649, 6001, "", "", "/music/a\nb.wav")},
                     0,
                     false};

TEST(SideSheets, TheCueSheetStartsEachTrackAtItsPlannedStartToTheNearestFrame) {
  // Tracks are numbered from 01 on the side, not by their plan numbers 3, 7 and 9. An index is
  // minutes, seconds and frames of 1/75 s: 19012 frames are 253 s and 37 frames, so 04:13:37.
  // Double quotes would end a quoted field and become single ones; empty details get no line.
  EXPECT_EQ(SideCueSheet(kSide, "side-1.flac"),
            "TITLE \"SIDE ONE\"\n"
            "FILE \"side-1.flac\" WAVE\n"
            "  TRACK 01 AUDIO\n"
            "    TITLE \"Opening 'Night'\"\n"
            "    PERFORMER \"The Examples\"\n"
            "    INDEX 01 00:05:00\n"
            "  TRACK 02 AUDIO\n"
            "    TITLE \"Tab?here\"\n"
            "    INDEX 01 04:13:37\n"  // 253.5 s: 19012.5 frames, halves to even
            "  TRACK 03 AUDIO\n"
            "    INDEX 01 06:16:37\n");  // 376.49 s: 28236.75 frames
}

TEST(SideSheets, ThePlaylistNamesEachTracksFileWithItsLengthInWholeSeconds) {
  // Double quotes stay here, since nothing is quoted, but control characters become question
  // marks: a newline in a path would split its entry. Without an artist the dash goes too.
  EXPECT_EQ(SidePlaylist(kSide, {"/music/01.flac", "/music/07.mp3", "/music/a\nb.wav"}),
            "#EXTM3U\n"
            "#EXTINF:246,The Examples - Opening \"Night\"\n"  // 245.5 s, halves to even
            "/music/01.flac\n"
            "#EXTINF:120,Tab?here\n"
            "/music/07.mp3\n"
            "#EXTINF:60,\n"
            "/music/a?b.wav\n");
}

TEST(SideSheets, ATracksMainFileIsTheOneMostOfItComesFrom) {
  using Coding = AudioPiece::Coding;
  EXPECT_EQ(MainFile({}), "");
  EXPECT_EQ(MainFile({{Coding::kSilence, {}, 0, 100}}), "");
  EXPECT_EQ(MainFile({{Coding::kDecoded, "01.wav", 0, 1000}, {Coding::kDecoded, "02.wav", 0, 150}}), "01.wav");
  EXPECT_EQ(MainFile({{Coding::kSilence, {}, 0, 5000}, {Coding::kLittleEndian, "a.bin", 0, 10},
                      {Coding::kDecoded, "b.wav", 0, 20}}),
            "b.wav");
  // A piece given without a range outweighs even one of 99999.
  EXPECT_EQ(MainFile({{Coding::kDecoded, "a.flac", 0, 99999}, {Coding::kDecoded, "whole.flac"}}), "whole.flac");
}

TEST(SideSheets, ASidesTimeEndsWithItsLastTrack) {
  // The last start plus its length counts leader and gaps: 43650, where the lengths alone add up
  // to 42550.
  EXPECT_EQ(SideTime(kSide), 37649 + 6001);
  EXPECT_EQ(SideTime(PlanSide{"SIDE TWO", {}, 0, false}), 0);
}

TEST(SideSheets, TheSidesFilesAreNamedByNumberAndFormat) {
  EXPECT_EQ(SideFileName(1, RecordFormat::kFlac), "side-1.flac");
  EXPECT_EQ(SideFileName(2, RecordFormat::kWav), "side-2.wav");
}

// ---- Tracks without audio ----

TEST(TrackWithoutAudio, TheFirstTrackOfTheSidesWithoutAudioIsNamedWithWhy) {
  TapePlan plan;
  plan.sides[0].tracks = {Track(1, 0, 100, "", "", "/music/1.flac"), Track(2, 0, 100, "", "", "/music/2.flac")};
  plan.sides[1].tracks = {Track(3, 0, 100, "", "", "/music/3.flac")};
  plan.left_out = {Track(4, 0, 100, "", "", "")};
  EXPECT_EQ(TrackWithoutAudio(plan), "") << "a track left out is not recorded";

  plan.sides[1].tracks.push_back(Track(5, 0, 100, "", "", ""));
  EXPECT_EQ(TrackWithoutAudio(plan), "--record: track 5 has no audio file (a typed length)");
  plan.sides[1].tracks.back().details.without_audio = "a CD drive: rip it first";
  EXPECT_EQ(TrackWithoutAudio(plan), "--record: track 5 has no audio file (a CD drive: rip it first)");
  // Track 5 on the second side still has no audio, so naming track 2 shows that the first side is
  // searched first.
  plan.sides[0].tracks[1].details.audio.clear();
  // The escape character would start a terminal command if printed, so the message has a question
  // mark in its place.
  plan.sides[0].tracks[1].details.without_audio = "an entry of mix\x1b[2J.csv that names no file";
  EXPECT_EQ(TrackWithoutAudio(plan), "--record: track 2 has no audio file (an entry of mix?[2J.csv that names no file)");
}

}  // namespace
}  // namespace dubsort
