// --record in batch runs of the real binary: the side files of a mixtape
// from three sources (a folder, an album file with its cue sheet, a
// playlist) at 44.1, 48 and 96 kHz, mono and stereo, FLAC, WAV, MP3 and
// Opus, checked by an independent decoder (ffmpeg, ffprobe) against the
// plan: their length and each track's start to the sample, silence in the
// leader and the gaps, the tones' pitch, the lossless tracks sample for
// sample; even loudness by ffmpeg's EBU R128 measure; the refusals.
#include <sys/resource.h>

#include <gtest/gtest.h>

#if defined(DUBSORT_TEST_JSON) && defined(DUBSORT_TEST_AUDIO)

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "acquire/host_fixtures.h"
#include "batch_run.h"
#include "record/record.h"
#include "record/tone_fixtures.h"

namespace dubsort::e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::Quoted;
using testing::ReadWholeFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr int kRate = 44100;
constexpr std::int64_t kFramesPerHundredth = kRate / 100;

// A tone of a source: where its file is, what it holds.
struct Tone {
  std::string file;  // in its source's folder
  int rate;
  int channels;
  std::int64_t frames;
  double frequency;
};

bool WriteTone(const TempFolder& folder, const Tone& tone) {
  return testing::WriteSound(folder / tone.file, tone.rate, tone.channels, tone.frames,
                             testing::Sine(tone.frequency, tone.rate));
}

// A recorded side as ffmpeg decodes it, with its tracks as the plan has them.
struct Side {
  std::vector<float> samples;  // stereo, interleaved
  Json tracks;
  std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }
  float at(std::int64_t frame, int channel) const { return samples[static_cast<std::size_t>(2 * frame + channel)]; }
};

// The frames [from, to) of `side` are all zero.
::testing::AssertionResult Silent(const Side& side, std::int64_t from, std::int64_t to) {
  for (std::int64_t f = from; f < to; ++f) {
    if (side.at(f, 0) != 0 || side.at(f, 1) != 0) {
      return ::testing::AssertionFailure() << "frame " << f << " of [" << from << ", " << to << ") is not silent";
    }
  }
  return ::testing::AssertionSuccess();
}

double Rms(const Side& side, std::int64_t from, std::int64_t to) {
  double energy = 0;
  for (std::int64_t f = from; f < to; ++f) energy += side.at(f, 0) * side.at(f, 0);
  return std::sqrt(energy / static_cast<double>(to - from));
}

class RecordRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BinaryPath().empty()) GTEST_SKIP() << "DUBSORT_BINARY is not set (run the tests through CTest)";
    const std::string missing = testing::MissingTools({"ffmpeg", "ffprobe", "flac", "lame", "opusenc"});
    if (!missing.empty()) GTEST_SKIP() << "missing " << missing << " (apt-get install ffmpeg flac lame opus-tools)";
    if (const std::string reason = RecordingUnavailable({"", RecordFormat::kFlac, true}); !reason.empty()) {
      GTEST_SKIP() << reason;
    }
  }

  // A batch run that takes ENTER on the selection screen, in the folder of
  // the sources, so that they are named as a user names them.
  RunResult Run(std::vector<std::string> arguments, const std::string& keys = "\r") {
    const std::string folder = music.path().string();
    return RunBatch(keys, {.arguments = std::move(arguments), .before_exec = [folder] { return chdir(folder.c_str()) == 0; }});
  }

  Json Plan() const { return Json::parse(ReadWholeFile(music / "plan.json")); }

  // Side `index` of the recording in `format`, decoded, checked to be 44.1 kHz
  // stereo of 24-bit samples, exactly as long as the side's planned time.
  Side Recorded(const Json& plan, std::size_t index, const std::string& format = "flac") const {
    Side side{{}, plan["sides"][index]["tracks"]};
    const std::string file = music / ("out/side-" + std::to_string(index + 1) + "." + format);
    EXPECT_EQ(testing::Probed(file, "sample_rate"), kRate);
    EXPECT_EQ(testing::Probed(file, "channels"), 2);
    EXPECT_EQ(testing::Probed(file, format == "flac" ? "bits_per_raw_sample" : "bits_per_sample"), 24);
    side.samples = testing::DecodedSamples(file).value_or(std::vector<float>());
    const Json& last = side.tracks.back();
    EXPECT_EQ(side.frames(), (last["start"].get<std::int64_t>() + last["length"].get<std::int64_t>()) * kFramesPerHundredth)
        << file;
    return side;
  }

  TempFolder music;
};

// ---- A mixtape from three sources ----

const std::vector<Tone> kFolder = {
    {"01 low.flac", 44100, 2, 141000, 440},
    {"02 high.wav", 48000, 1, 120000, 1000},
    {"03 hires.flac", 96000, 2, 288333, 660},
};
// album.flac's three tracks, each a whole number of CD frames long.
const std::vector<Tone> kAlbum = {
    {"album.flac", 44100, 2, 150 * 588, 500},
    {"album.flac", 44100, 2, 186 * 588, 700},
    {"album.flac", 44100, 2, 135 * 588, 900},
};
const std::vector<Tone> kPlaylist = {
    {"song.mp3", 44100, 2, 88200, 300},
    {"voice.opus", 48000, 1, 105600, 800},
};

void WriteAlbum(const TempFolder& music) {
  const testing::SampleAt sample = [](std::int64_t frame, int) {
    for (const Tone& track : kAlbum) {
      if (frame < track.frames) return testing::Sine(track.frequency, kRate)(frame, 0);
      frame -= track.frames;
    }
    return 0.0;
  };
  ASSERT_TRUE(testing::WriteSound(music / "album/album.flac", kRate, 2, 471 * 588, sample));
  WriteFile(music / "album/album.cue",
            "PERFORMER \"The Tones\"\nTITLE \"Three Tones\"\nFILE \"album.flac\" WAVE\n"
            "  TRACK 01 AUDIO\n    TITLE \"Five Hundred\"\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    TITLE \"Seven Hundred\"\n    INDEX 01 00:02:00\n"
            "  TRACK 03 AUDIO\n    TITLE \"Nine Hundred\"\n    INDEX 01 00:04:36\n");
}

TEST_F(RecordRun, AMixtapeFromThreeSourcesIsRecordedExactlyAsPlanned) {
  fs::create_directories(music.path() / "folder");
  fs::create_directories(music.path() / "album");
  for (const Tone& tone : kFolder) ASSERT_TRUE(WriteTone(music, {"folder/" + tone.file, tone.rate, tone.channels, tone.frames, tone.frequency}));
  WriteAlbum(music);
  for (const Tone& tone : kPlaylist) ASSERT_TRUE(WriteTone(music, tone));
  WriteFile(music / "mix.m3u", "song.mp3\nvoice.opus\n");

  // Tracks 1-3 from the folder, 4-6 from the album, 7-8 from the playlist.
  std::vector<Tone> tones = kFolder;
  tones.insert(tones.end(), kAlbum.begin(), kAlbum.end());
  tones.insert(tones.end(), kPlaylist.begin(), kPlaylist.end());
  const RunResult run = Run({"--tape", "0:15", "--leader", "1", "--gap", "0.5", "--record", "out", "--plan",
                             "plan.json", "folder", "album/album.cue", "mix.m3u"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("TRACKS: SIDE TWO"), std::string::npos) << "the tracks must fill both sides:\n" << run.out;
  const Json plan = Plan();
  EXPECT_EQ(plan["leader"], 100);
  EXPECT_EQ(plan["gap"], 50);

  for (std::size_t index : {0u, 1u}) {
    SCOPED_TRACE("side " + std::to_string(index + 1));
    const Side side = Recorded(plan, index);
    ASSERT_FALSE(side.tracks.empty());
    std::int64_t planned = 100;  // each start: after the leader, then after each track and a gap
    std::int64_t end_of_last = 0;
    for (const Json& track : side.tracks) {
      const int number = track["number"];
      SCOPED_TRACE("track " + std::to_string(number));
      const Tone& tone = tones.at(static_cast<std::size_t>(number - 1));
      const std::int64_t start = track["start"], length = track["length"];
      EXPECT_EQ(start, planned);
      planned = start + length + 50;
      const std::int64_t from = start * kFramesPerHundredth, to = (start + length) * kFramesPerHundredth;
      // Silence up to the start (the leader or the gap), the tone from it
      // on: already in its first 2 ms, which a start late by 2 ms would leave silent.
      EXPECT_TRUE(Silent(side, end_of_last, from));
      EXPECT_GT(Rms(side, from, from + 88), 0.1);
      end_of_last = to;
      const std::int64_t tenth = kRate / 10;
      EXPECT_NEAR(testing::CrossingFrequency(side.samples.data() + 2 * (from + tenth), to - from - 2 * tenth, 2, kRate),
                  tone.frequency, tone.frequency * 0.005);
      if (tone.channels == 1) {
        for (std::int64_t f = from; f < to; ++f) ASSERT_EQ(side.at(f, 0), side.at(f, 1)) << "mono on both sides, frame " << f;
      }
    }
    // The last track ends the file.
    EXPECT_EQ(end_of_last, side.frames());
  }

  // The lossless tracks at 44.1 kHz, sample for sample: track 1 and the album's.
  const std::vector<float> low = testing::DecodedSamples(music / "folder/01 low.flac").value();
  const std::vector<float> album = testing::DecodedSamples(music / "album/album.flac").value();
  for (std::size_t index : {0u, 1u}) {
    const Side side = Recorded(plan, index);
    for (const Json& track : side.tracks) {
      const int number = track["number"];
      if (number != 1 && (number < 4 || number > 6)) continue;
      SCOPED_TRACE("track " + std::to_string(number));
      const std::vector<float>& source = number == 1 ? low : album;
      const std::int64_t offset = number == 5 ? 150 * 588 : number == 6 ? 336 * 588 : 0;
      const std::int64_t frames = number == 1 ? 141000 : kAlbum[static_cast<std::size_t>(number - 4)].frames;
      const std::int64_t from = track["start"].get<std::int64_t>() * kFramesPerHundredth;
      for (std::int64_t f = 0; f < frames && f < track["length"].get<std::int64_t>() * kFramesPerHundredth; ++f) {
        ASSERT_EQ(side.at(from + f, 0), source[static_cast<std::size_t>(2 * (offset + f))]) << "frame " << f;
        ASSERT_EQ(side.at(from + f, 1), source[static_cast<std::size_t>(2 * (offset + f) + 1)]) << "frame " << f;
      }
    }
  }

  // Beside each side: its cue sheet, each track at its start, and its playlist of the sources.
  for (std::size_t index : {0u, 1u}) {
    const std::string stem = music / ("out/side-" + std::to_string(index + 1));
    const std::string sheet = ReadWholeFile(stem + ".cue"), playlist = ReadWholeFile(stem + ".m3u8");
    EXPECT_TRUE(sheet.starts_with("TITLE \"" + plan["sides"][index]["name"].get<std::string>() + "\"\nFILE \"side-" +
                                  std::to_string(index + 1) + ".flac\" WAVE\n"))
        << sheet;
    for (const Json& track : plan["sides"][index]["tracks"]) {
      // The start in CD frames, x 75 / 100: HundredthsOf's x 100 / 10000.
      const std::int64_t frames = testing::HundredthsOf(track["start"].get<std::int64_t>() * 75, 10000);
      char index_line[48];
      std::snprintf(index_line, sizeof index_line, "INDEX 01 %02lld:%02lld:%02lld\n", static_cast<long long>(frames / 4500),
                    static_cast<long long>(frames / 75 % 60), static_cast<long long>(frames % 75));
      EXPECT_NE(sheet.find(index_line), std::string::npos) << index_line << sheet;
      const int number = track["number"];
      const std::string file = number <= 3 ? "folder/" + kFolder[static_cast<std::size_t>(number - 1)].file
                               : number <= 6 ? "album/album.flac"
                                             : kPlaylist[static_cast<std::size_t>(number - 7)].file;
      EXPECT_NE(playlist.find("\n" + fs::canonical(music.path() / file).string() + "\n"), std::string::npos) << playlist;
    }
  }
}

// 5.1 with a tone in its centre alone, as WAV, FLAC and Opus (whose
// channels come in Vorbis's order): the centre on both sides at -3 dB.
TEST_F(RecordRun, SurroundIsMixedDownWithItsCentreOnBothSides) {
  const testing::SampleAt centre = [](std::int64_t frame, int channel) {
    return channel == 2 ? testing::Sine(1000, 48000)(frame, channel) : 0.0;
  };
  for (const char* file : {"six.wav", "six.flac", "six.opus"}) ASSERT_TRUE(testing::WriteSound(music / file, 48000, 6, 96000, centre));
  WriteFile(music / "six.m3u", "six.wav\nsix.flac\nsix.opus\n");
  const RunResult run = Run({"--tape", "C60", "--record", "out", "--plan", "plan.json", "six.m3u"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Side side = Recorded(Plan(), 0);
  for (const Json& track : side.tracks) {
    SCOPED_TRACE(track["path"].get<std::string>());
    const std::int64_t from = track["start"].get<std::int64_t>() * kFramesPerHundredth + kRate / 10;
    double left = 0, right = 0;
    for (std::int64_t f = from; f < from + kRate; ++f) {
      left += side.at(f, 0) * side.at(f, 0);
      right += side.at(f, 1) * side.at(f, 1);
    }
    // A sine of 0.5 has an RMS of 0.354; at -3 dB, 0.25.
    EXPECT_NEAR(std::sqrt(left / kRate), 0.25, 0.01);
    EXPECT_NEAR(std::sqrt(right / kRate), 0.25, 0.01);
  }
}

// ---- WAV, and a raw image ----

// A cue sheet of raw 16-bit sectors (BINARY) recorded as WAV: the bytes of
// each track's sectors are its samples.
TEST_F(RecordRun, RawSectorsOfABinaryImageAreRecordedAsTheyAreInWav) {
  std::string bytes;
  for (std::int64_t f = 0; f < 300 * 588; ++f) {
    const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(8000 * std::sin(f * 0.07))));
    for (int channel = 0; channel < 2; ++channel) bytes += {static_cast<char>(sample & 0xFF), static_cast<char>(sample >> 8)};
  }
  WriteFile(music / "disc.bin", bytes);
  WriteFile(music / "disc.cue",
            "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n");
  const RunResult run = Run({"--tape", "C60", "--gap", "2", "--record", "out", "--record-format", "wav", "--plan",
                             "plan.json", "disc.cue"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json plan = Plan();
  const Side side = Recorded(plan, 0, "wav");
  EXPECT_EQ(testing::FileNames(music.path() / "out"), (std::set<std::string>{"side-1.cue", "side-1.m3u8", "side-1.wav"}));
  ASSERT_EQ(side.tracks.size(), 2u);
  for (std::size_t t = 0; t < 2; ++t) {
    const std::int64_t from = side.tracks[t]["start"].get<std::int64_t>() * kFramesPerHundredth;
    const std::int64_t first = t == 0 ? 0 : 150 * 588;
    for (std::int64_t f = 0; f < 150 * 588; ++f) {
      const auto sample = static_cast<std::int16_t>(std::lrint(8000 * std::sin((first + f) * 0.07)));
      ASSERT_EQ(side.at(from + f, 0), sample / 32768.0f) << "track " << t + 1 << ", frame " << f;
    }
  }
  EXPECT_TRUE(Silent(side, 150 * 588, 200 * kFramesPerHundredth + 150 * 588));
}

// ---- Even loudness ----

TEST_F(RecordRun, EvenLoudnessBringsEveryTrackToTheQuietestsWithItsTruePeakAtMinusOneOrBelow) {
  // 1 to 3: tones at three levels; 4, the quietest: a faint tone with one
  // click at full scale, whose gain must stay below 0 dB for its true peak.
  ASSERT_TRUE(testing::WriteSound(music / "1.flac", kRate, 2, 3 * kRate, testing::Sine(500, kRate, 0.5)));
  ASSERT_TRUE(testing::WriteSound(music / "2.mp3", kRate, 2, 3 * kRate, testing::Sine(700, kRate, 0.1)));
  ASSERT_TRUE(testing::WriteSound(music / "3.opus", 48000, 1, 3 * 48000, testing::Sine(900, 48000, 0.3)));
  const testing::SampleAt faint = testing::Sine(1100, kRate, 0.02);
  ASSERT_TRUE(testing::WriteSound(music / "4.wav", kRate, 2, 3 * kRate, [&](std::int64_t frame, int channel) {
    return frame == kRate ? 0.999 : faint(frame, channel);
  }));
  WriteFile(music / "mix.m3u", "1.flac\n2.mp3\n3.opus\n4.wav\n");
  const RunResult run = Run({"--tape", "C60", "--record", "out", "--even-loudness", "--plan", "plan.json", "mix.m3u"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Json plan = Plan();
  const Side side = Recorded(plan, 0);
  ASSERT_EQ(side.tracks.size(), 4u);

  // The target: the quietest source's loudness, measured on its own.
  const std::optional<testing::Loudness> target = testing::MeasuredLoudness(music / "4.wav", 0, 3 * kRate);
  ASSERT_TRUE(target);
  const std::string file = music / "out/side-1.flac";
  for (const Json& track : side.tracks) {
    const int number = track["number"];
    SCOPED_TRACE("track " + std::to_string(number));
    const std::int64_t from = track["start"].get<std::int64_t>() * kFramesPerHundredth;
    const std::optional<testing::Loudness> measured =
        testing::MeasuredLoudness(file, from, from + track["length"].get<std::int64_t>() * kFramesPerHundredth);
    ASSERT_TRUE(measured);
    ASSERT_TRUE(track.contains("gain_db"));
    const double gain = track["gain_db"];
    if (number < 4) {
      EXPECT_LT(gain, 0);
      EXPECT_LE(std::abs(measured->integrated - target->integrated), 0.1 + 1e-9);
    } else {
      // Lowered from 0 dB by what the note says, and so quieter than the others by that much.
      EXPECT_LT(gain, 0);
      char note[160];
      std::snprintf(note, sizeof note,
                    "dubsort: --even-loudness: track 4 is %.2f dB quieter than the others, so that its true peak "
                    "stays at -1 dBTP\n",
                    -gain);
      EXPECT_EQ(run.err, note);
      EXPECT_LE(std::abs(measured->integrated - (target->integrated + gain)), 0.1 + 1e-9);
      EXPECT_LE(measured->true_peak, -1 + 0.2);
    }
  }
}

// ---- Refusals ----

TEST_F(RecordRun, ATrackWithoutAudioIsRefusedBeforeAnythingIsRecordedAndThePlanStillWritten) {
  ASSERT_TRUE(testing::WriteSound(music / "1.flac", kRate, 2, kRate, testing::Sine(500, kRate)));
  WriteFile(music / "one.m3u", "1.flac\n");
  WriteFile(music / "mix.csv", "Artist,Title,Length\nBand,Nowhere,3:00\n");
  WriteFile(music / "gone.m3u", "#EXTM3U\n1.flac\n#EXTINF:200,Band - Gone\ngone.flac\n");
  fs::create_directories(music.path() / "cd");
  WriteFile(music / "cd/TRACK01.CDA", testing::TrackBytes(3, 0, 0));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys;
    std::string error;
  };
  const Case cases[] = {
      {"typed tracks", {"/D:0", "/T:30"}, "3:00\r\r\r", "track 1 has no audio file (a typed length)"},
      {"an entry of a list that names no file", {"--tape", "C60", "one.m3u", "mix.csv"}, "\r",
       "track 2 has no audio file (an entry of mix.csv that names no file)"},
      {"a playlist's length standing in for its file", {"--tape", "C60", "gone.m3u"}, "\r",
       "track 2 has no audio file (gone.flac cannot be read: gone.m3u's length stands in)"},
      {"a CD's track files", {"--tape", "C60", "cd"}, "\r",
       "track 1 has no audio file (a CD's track file: rip the CD first)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(music / "plan.json");
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--record", "out", "--plan", "plan.json"});
    const RunResult run = Run(arguments, c.keys);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.ends_with("dubsort: --record: " + c.error + "\n")) << run.err;
    EXPECT_TRUE(fs::exists(music / "plan.json"));
    EXPECT_FALSE(fs::exists(music / "out"));
  }
}

// A side cut off by a full disk (here a file-size limit) leaves nothing of
// it: the side that was there stays as it was.
TEST_F(RecordRun, ARecordingThatCannotBeWrittenWholeLeavesTheFileThatWasThere) {
  ASSERT_TRUE(testing::WriteSound(music / "1.flac", kRate, 2, 10 * kRate, testing::Sine(500, kRate)));
  WriteFile(music / "mix.m3u", "1.flac\n");
  fs::create_directories(music.path() / "out");
  WriteFile(music / "out/side-1.flac", "kept\n");
  const std::string folder = music.path().string();
  const RunResult run = RunBatch("\r", {.arguments = {"--tape", "C60", "--record", "out", "mix.m3u"},
                                        .before_exec = [folder] {
                                          const rlimit limit{1 << 16, 1 << 16};
                                          return chdir(folder.c_str()) == 0 && setrlimit(RLIMIT_FSIZE, &limit) == 0;
                                        }});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dubsort: cannot write the recording of side 1 to 'out/side-1.flac': File too large\n");
  EXPECT_TRUE(ReadWholeFile(music / "out/side-1.flac") == "kept\n") << "the side that was there was replaced";
  EXPECT_EQ(testing::FileNames(music.path() / "out"), std::set<std::string>{"side-1.flac"}) << "a temporary file was left";
}

TEST_F(RecordRun, ASideFileThatIsASourceIsNeverReplaced) {
  ASSERT_TRUE(testing::WriteSound(music / "side-1.flac", kRate, 2, kRate, testing::Sine(500, kRate)));
  const std::string before = ReadWholeFile(music / "side-1.flac");
  WriteFile(music / "mix.m3u", "side-1.flac\n");
  const RunResult run = Run({"--tape", "C60", "--record", ".", "mix.m3u"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dubsort: --record ./side-1.flac: that is an audio file being read\n");
  EXPECT_EQ(ReadWholeFile(music / "side-1.flac"), before);
}

TEST_F(RecordRun, TheOptionsAreRefusedAtOnceWhenTheyCannotBeTaken) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--even-loudness"}, "option '--even-loudness' needs --record DIR"},
      {{"--record-format", "wav"}, "option '--record-format' needs --record DIR"},
      {{"--record", "out", "--record-format", "mp3"}, "option '--record-format' needs flac or wav"},
      {{"--record"}, "option '--record' needs a folder"},
      {{"--record="}, "option '--record' needs a folder"},
      {{"--even-loudness=yes", "--record", "out"}, "unknown option '--even-loudness=yes'"},
  };
  for (const Case& c : cases) {
    const RunResult run = Run(c.arguments, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "dubsort: " + c.error + "\nTry 'dubsort --help'.\n");
    EXPECT_EQ(run.out, "");
  }
}

// The binary beside a copy of its modules without one library: the option
// that needs it is refused, naming it, before anything is read or drawn.
TEST_F(RecordRun, AnOptionWhoseLibraryIsMissingIsRefusedNamingIt) {
  if (fs::exists(DUBSORT_MODULE_INSTALL_DIR)) {
    GTEST_SKIP() << "modules are installed in " << DUBSORT_MODULE_INSTALL_DIR << ", where a binary finds them all";
  }
  const fs::path modules = fs::path(BinaryPath()).parent_path() / "modules";
  struct Case {
    const char* without;
    std::vector<std::string> arguments;  // after --record
    std::string error;                   // empty: taken
  };
  const Case cases[] = {
      {"soxr", {}, "--record needs libsoxr: this dubsort was built without libsoxr (Debian: apt-get install libsoxr-dev, then build it again)"},
      {"ebur128", {"--even-loudness"},
       "--even-loudness needs libebur128: this dubsort was built without libebur128 (Debian: apt-get install "
       "libebur128-dev, then build it again)"},
      {"ebur128", {}, ""},
      {"flac-encoder", {},
       "--record needs libFLAC: this dubsort was built without libFLAC (Debian: apt-get install libflac-dev, then "
       "build it again); --record-format wav needs none"},
      {"flac-encoder", {"--record-format", "wav"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("without ") + c.without);
    TempFolder bin;
    fs::copy_file(BinaryPath(), bin / "dubsort");
    fs::create_directories(bin.path() / "modules");
    for (const auto& module : fs::directory_iterator(modules)) {
      if (module.path().filename() != "dubsort-" + std::string(c.without) + ".so") {
        fs::create_symlink(module.path(), bin.path() / "modules" / module.path().filename());
      }
    }
    // No track typed, twice: nothing to record, all of it on side one.
    std::vector<std::string> arguments = {"--record", bin / "out", "/D:0", "/T:30"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult run = RunBatch("\r\r\r", {.arguments = arguments}, bin / "dubsort");
    if (c.error.empty()) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(fs::is_directory(bin.path() / "out"));
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "dubsort: " + c.error + "\nTry 'dubsort --help'.\n");
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
}  // namespace dubsort::e2e

#endif  // DUBSORT_TEST_JSON && DUBSORT_TEST_AUDIO
