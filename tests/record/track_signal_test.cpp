// A track's audio as its side holds it, from WAV and raw files written
// here: the samples where they belong, the cut and the padding to the
// planned length, the mix to stereo and the resampling, and the files that
// cannot be read.
#include "record/track_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "record/record.h"
#include "tone_fixtures.h"

namespace dubsort {
namespace {

using Coding = AudioPiece::Coding;
using testing::TempFolder;

// Every frame the signal gives, read in blocks of an odd size; with the
// error when it fails.
struct Read {
  std::vector<float> samples;
  std::string error;
};

Read ReadAll(const std::vector<AudioPiece>& pieces, std::int64_t frames, KeptStream& kept) {
  TrackSignal signal(pieces, frames, kept);
  Read read;
  std::vector<float> block(2 * 997);
  for (long got; (got = signal.Read(block.data(), 997, read.error)) != 0;) {
    if (got < 0) return read;
    read.samples.insert(read.samples.end(), block.begin(), block.begin() + 2 * got);
  }
  return read;
}

// The 16-bit value a fixture's sample is written as, back as a float.
float Written(double value) { return static_cast<float>(std::lrint(value * 32768)) / 32768.0f; }

// Left f, right -f, f/32768 for frame f: each sample tells where it came from.
double Ramp(std::int64_t frame, int channel) { return (channel == 0 ? 1 : -1) * static_cast<double>(frame) / 32768; }

class TrackSignalTest : public ::testing::Test {
 protected:
  TempFolder folder;
  KeptStream kept;
};

TEST_F(TrackSignalTest, AWholeFileIsPaddedWithSilenceOrCutToThePlannedLength) {
  const std::string wav = folder / "ramp.wav";
  testing::WriteWav(wav, 44100, 2, 1000, Ramp);
  for (const std::int64_t planned : {1000, 1200, 800}) {
    SCOPED_TRACE(planned);
    const Read read = ReadAll({{Coding::kDecoded, wav}}, planned, kept);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.samples.size(), static_cast<std::size_t>(2 * planned));
    for (std::int64_t f = 0; f < planned; ++f) {
      const float left = f < 1000 ? Written(Ramp(f, 0)) : 0, right = f < 1000 ? Written(Ramp(f, 1)) : 0;
      ASSERT_EQ(read.samples[static_cast<std::size_t>(2 * f)], left) << f;
      ASSERT_EQ(read.samples[static_cast<std::size_t>(2 * f + 1)], right) << f;
    }
  }
}

TEST_F(TrackSignalTest, PiecesOfFilesAndSilenceFollowEachOtherInOrder) {
  const std::string wav = folder / "ramp.wav", little = folder / "disc.bin", big = folder / "disc.raw";
  testing::WriteWav(wav, 44100, 2, 1000, Ramp);
  // Raw samples of frame f: left f + 1, right -(f + 1), in both byte orders.
  std::string le, be;
  for (int f = 0; f < 100; ++f) {
    for (const int value : {f + 1, -(f + 1)}) {
      const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
      le += {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
      be += {static_cast<char>(bits >> 8), static_cast<char>(bits & 0xFF)};
    }
  }
  testing::WriteFile(little, le);
  testing::WriteFile(big, be);
  const std::vector<AudioPiece> pieces = {
      {Coding::kSilence, {}, 0, 10},
      {Coding::kLittleEndian, little, 4 * 20, 30},  // frames 20..49
      {Coding::kDecoded, wav, 500, 40},             // frames 500..539
      {Coding::kBigEndian, big, 4 * 90, 25},        // frames 90..99, then 15 past the file's end
  };
  const Read read = ReadAll(pieces, 105, kept);
  ASSERT_EQ(read.error, "");
  std::vector<float> expected;
  const auto frame = [&](double left, double right) {
    expected.push_back(static_cast<float>(left));
    expected.push_back(static_cast<float>(right));
  };
  for (int f = 0; f < 10; ++f) frame(0, 0);
  for (int f = 20; f < 50; ++f) frame((f + 1) / 32768.0, -(f + 1) / 32768.0);
  for (int f = 500; f < 540; ++f) frame(Written(Ramp(f, 0)), Written(Ramp(f, 1)));
  for (int f = 90; f < 100; ++f) frame((f + 1) / 32768.0, -(f + 1) / 32768.0);
  for (int f = 0; f < 15; ++f) frame(0, 0);
  EXPECT_EQ(read.samples, expected);
}

TEST_F(TrackSignalTest, MonoGoesToBothSidesAndOtherRatesAreResampledWithTheirPitch) {
  if (const std::string reason = RecordingUnavailable({}); !reason.empty()) GTEST_SKIP() << reason;
  struct Case {
    int rate, channels;
  };
  for (const Case c : {Case{48000, 1}, Case{96000, 2}, Case{22050, 1}, Case{44100, 1}}) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    const std::string wav = folder / ("tone-" + std::to_string(c.rate) + ".wav");
    testing::WriteWav(wav, c.rate, c.channels, c.rate * 2, testing::Sine(997, c.rate));
    const Read read = ReadAll({{Coding::kDecoded, wav}}, 2 * 44100, kept);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.samples.size(), 2u * 2 * 44100);
    const std::size_t from = 2 * 4410;  // past the filter's first tenth of a second
    for (std::size_t i = from; i < read.samples.size() - from; i += 2) {
      ASSERT_NEAR(read.samples[i], read.samples[i + 1], c.channels == 1 ? 0 : 1e-6) << i;
    }
    EXPECT_NEAR(testing::CrossingFrequency(read.samples.data() + from, 44100, 2, 44100), 997, 997 * 0.005);
    // The tone keeps its level: a sine of 0.5 has an RMS of 0.354.
    double energy = 0;
    for (std::size_t i = from; i < read.samples.size() - from; i += 2) energy += read.samples[i] * read.samples[i];
    EXPECT_NEAR(std::sqrt(energy / static_cast<double>((read.samples.size() - 2 * from) / 2)), 0.5 / std::sqrt(2), 0.01);
  }
}

TEST_F(TrackSignalTest, ThePiecesOfOneFileReadOnInOneStream) {
  const std::string wav = folder / "album.wav";
  testing::WriteWav(wav, 44100, 2, 3000, Ramp);
  ASSERT_EQ(ReadAll({{Coding::kDecoded, wav, 0, 1000}}, 1000, kept).error, "");
  const AudioStream* stream = kept.stream.get();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(kept.at, 1000);
  const Read next = ReadAll({{Coding::kDecoded, wav, 1000, 1000}}, 1000, kept);
  EXPECT_EQ(kept.stream.get(), stream) << "the next track was opened anew";
  ASSERT_EQ(next.samples.size(), 2000u);
  EXPECT_EQ(next.samples[0], Written(Ramp(1000, 0)));
  // Back to the start: the file is opened again.
  const Read again = ReadAll({{Coding::kDecoded, wav, 10, 5}}, 5, kept);
  ASSERT_EQ(again.samples.size(), 10u);
  EXPECT_EQ(again.samples[0], Written(Ramp(10, 0)));
}

TEST_F(TrackSignalTest, AFileThatCannotBeReadIsNamed) {
  const std::string many = folder / "nine.wav", missing = folder / "missing.flac", junk = folder / "junk.wav",
                    short_one = folder / "short.wav";
  testing::WriteWav(many, 44100, 9, 100, Ramp);
  testing::WriteWav(short_one, 44100, 2, 100, Ramp);
  testing::WriteFile(junk, "RIFF junk");
  struct Case {
    const char* what;
    AudioPiece piece;
    std::string error;
  };
  const Case cases[] = {
      {"a missing file", {Coding::kDecoded, missing}, missing + ": cannot be opened"},
      {"a missing raw file", {Coding::kLittleEndian, missing, 0, 10}, missing + ": cannot be opened"},
      {"more channels than 7.1", {Coding::kDecoded, many}, many + ": 9 channels: at most 8 are mixed to stereo"},
      {"a start past the end of the file", {Coding::kDecoded, short_one, 44100, 10}, short_one + ": it ends before 0:01.00"},
      {"a file no decoder reads", {Coding::kDecoded, junk}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadAll({c.piece}, 100, kept);
    if (c.error.empty()) {
      EXPECT_TRUE(read.error.starts_with(c.piece.path + ": ")) << read.error;
    } else {
      EXPECT_EQ(read.error, c.error);
    }
  }
}

}  // namespace
}  // namespace dubsort
