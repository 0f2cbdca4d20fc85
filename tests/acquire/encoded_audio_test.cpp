// Files as the common encoders write them, each length checked against an
// independent decode of the same file (ffmpeg's, or ffprobe's count where
// an MP4 edit list trims the decode), to the hundredth and to the sample;
// the files whose length cannot be known, refused with their reasons; and
// the decoded stream, which adds up to the length and seeks exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "acquire/audio/audio_file.h"
#include "acquire/audio/audio_stream.h"
#include "encoded_fixtures.h"
#include "host_fixtures.h"

namespace dubsort::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sources the encoders are given, made by sox: odd lengths, so that no
// row comes out even by chance.
class Encoded : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingTools({"sox", "lame", "flac", "ffmpeg", "ffprobe", "wavpack", "opusenc"});
    if (!missing.empty()) GTEST_SKIP() << "missing encoders: " << missing << " (.ci/run installs them)";
    ASSERT_TRUE(RunQuietly("sox -n -r 44100 -c 2 -b 16 " + Quoted(folder / "in44.wav") + " synth 2.3457 sine 440 vol 0.5"));
    ASSERT_TRUE(RunQuietly("sox -n -r 22050 -c 1 -b 16 " + Quoted(folder / "in22.wav") + " synth 1.7031 sine 300 vol 0.5"));
    ASSERT_TRUE(RunQuietly("sox -n -r 48000 -c 2 -b 24 " + Quoted(folder / "in48.wav") + " synth 2.0007 sine 500 vol 0.5"));
  }

  // Runs `command` with {in44}, {in22}, {in48} and {out} replaced by the
  // sources' and `name`'s paths; the path made.
  std::string Make(const std::string& name, std::string command) {
    for (const std::string key : {"in44", "in22", "in48"}) {
      for (std::size_t at; (at = command.find("{" + key + "}")) != std::string::npos;) {
        command.replace(at, key.size() + 2, Quoted(folder / (key + ".wav")));
      }
    }
    const std::string out = folder / name;
    for (std::size_t at; (at = command.find("{out}")) != std::string::npos;) command.replace(at, 5, Quoted(out));
    EXPECT_TRUE(RunQuietly(command)) << command;
    return out;
  }

  TempFolder folder;
};

enum class Reference { kDecode, kDemux };

struct Row {
  const char* what;
  const char* name;
  const char* command;
  Reference reference = Reference::kDecode;
  const char* title = "";
  const char* artist = "";
};

// ID3v2 (version 3, 16 bytes of padding), then 2000 bytes that are no frame.
void PutJunkAfterId3(const std::string& path) {
  const std::string stream = ReadAll(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) << std::string(16, '\0') << std::string(1000, '\0')
      << std::string(1000, 'J') << stream;
}

TEST_F(Encoded, EveryLengthIsTheDecodesToTheHundredth) {
  const Row rows[] = {
      // MP3, through libmpg123's accurate scan with gapless decoding.
      {"CBR with a LAME header (gapless)", "cbr.mp3", "lame --quiet -b 160 {in44} {out}"},
      {"CBR without a Xing header (lame -t)", "cbr-t.mp3", "lame --quiet -t {in44} {out}"},
      {"VBR with a Xing header", "vbr.mp3", "lame --quiet -V2 {in44} {out}"},
      {"VBR without a Xing header (lame -V2 -t)", "vbr-t.mp3", "lame --quiet -V2 -t {in44} {out}"},
      {"MPEG-2 layer III, mono", "mono.mp3", "lame --quiet -t {in22} {out}"},
      {"with ID3 tags", "tagged.mp3", "lame --quiet --tt 'Caf\xc3\xa9 Song' --ta Band {in44} {out}", Reference::kDecode,
       "Caf\xc3\xa9 Song", "Band"},
      {"ID3 version 1 only", "v1.mp3", "lame --quiet --id3v1-only --tt 'Old Song' --ta 'Old Band' {in44} {out}",
       Reference::kDecode, "Old Song", "Old Band"},
      // The program's own readers of exact headers.
      {"FLAC", "a.flac", "flac -s -T TITLE=Song -T ARTIST=Band -o {out} {in44}", Reference::kDecode, "Song", "Band"},
      {"FLAC at 48 kHz, 24-bit", "b.flac", "flac -s -o {out} {in48}"},
      {"WAV", "a.wav", "sox {in22} {out}"},
      {"WAV written to a pipe", "pipe.wav", "ffmpeg -v error -i {in44} -f wav - > {out}"},
      {"AIFF", "a.aiff", "sox {in44} {out}"},
      {"AIFF-C (sowt)", "a.aifc", "ffmpeg -v error -i {in48} -c:a pcm_s16le -f aiff {out}"},
      {"Ogg Vorbis", "a.ogg", "ffmpeg -v error -i {in44} -c:a libvorbis -metadata title=Vorbis -metadata artist=Band {out}",
       Reference::kDecode, "Vorbis", "Band"},
      {"Opus (less its pre-skip)", "a.opus", "opusenc --quiet --title 'Opus Song' --artist Band {in44} {out}",
       Reference::kDecode, "Opus Song", "Band"},
      // Counted by decoding: STREAMINFO gives no count.
      {"FLAC written to a pipe", "pipe.flac", "ffmpeg -v error -i {in44} -metadata title=Piped -f flac - > {out}",
       Reference::kDecode, "Piped"},
      // FFmpeg: the packets' count where it is exact, else its decode.
      {"AAC in M4A (edit list)", "aac.m4a",
       "ffmpeg -v error -i {in44} -c:a aac -metadata title='AAC Song' -metadata artist=Band {out}", Reference::kDemux,
       "AAC Song", "Band"},
      {"AAC in M4A at 48 kHz", "aac48.m4a", "ffmpeg -v error -i {in48} -c:a aac {out}", Reference::kDemux},
      {"ALAC in M4A", "alac.m4a", "ffmpeg -v error -i {in22} -c:a alac -metadata title=Lossless {out}",
       Reference::kDecode, "Lossless"},
      {"raw ADTS AAC", "raw.aac", "ffmpeg -v error -i {in44} -c:a aac -f adts {out}"},
      {"FLAC in Ogg", "a.oga", "ffmpeg -v error -i {in48} -c:a flac {out}"},
      {"WavPack", "a.wv", "wavpack -q -w Title=Packed -w Artist=Band {in44} -o {out}", Reference::kDecode, "Packed",
       "Band"},
      {"WMA", "a.wma", "ffmpeg -v error -i {in44} -c:a wmav2 -metadata title=Windows {out}", Reference::kDecode,
       "Windows"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = Make(row.name, row.command);
    const std::optional<std::int64_t> rate = Probed(path, "sample_rate");
    const std::optional<std::int64_t> frames = row.reference == Reference::kDemux ? DemuxedFrames(path) : DecodedFrames(path);
    ASSERT_TRUE(rate && frames) << "ffmpeg cannot measure " << path;
    AudioFile file;
    const Refusal refusal = ReadAudioFile(path, file);
    ASSERT_FALSE(refusal) << refusal.text;
    EXPECT_EQ(file.rate, *rate);
    EXPECT_EQ(AudioHundredths(file), HundredthsOf(*frames, *rate));
    EXPECT_EQ(file.samples, *frames);
    EXPECT_EQ(file.title, row.title);
    EXPECT_EQ(file.artist, row.artist);
  }
}

// Junk between an ID3v2 tag and the first frame is skipped, as players
// skip it; libsndfile used to refuse such a file.
TEST_F(Encoded, JunkAfterTheId3TagIsSkipped) {
  const std::string path = Make("junk.mp3", "lame --quiet -t {in44} {out}");
  PutJunkAfterId3(path);
  const std::optional<std::int64_t> frames = DecodedFrames(path);
  ASSERT_TRUE(frames);
  AudioFile file;
  const Refusal refusal = ReadAudioFile(path, file);
  ASSERT_FALSE(refusal) << refusal.text;
  EXPECT_EQ(file.samples, *frames);
}

// Where the frame holding byte `at` of an MP3 starts, as lame writes it at
// 128 kbit/s and 44.1 kHz (MPEG-1 layer III, no tag before it): frames of
// 417 bytes, 418 where the header's padding bit is set.
std::size_t FrameStart(const std::string& bytes, std::size_t at) {
  std::size_t start = 0;
  for (std::size_t next; (next = start + 417 + (static_cast<unsigned char>(bytes[start + 2]) >> 1 & 1)) <= at;) {
    start = next;
  }
  return start;
}

// The time at which a stream cut inside a frame stops: the decode of its
// bytes up to that frame, written to `whole`.
std::string TimeOfWholeFrames(const std::string& bytes, std::size_t cut, const std::string& whole) {
  std::ofstream(whole, std::ios::binary) << bytes.substr(0, FrameStart(bytes, cut));
  return TimeText(HundredthsOf(DecodedFrames(whole).value_or(-1), 44100));
}

TEST_F(Encoded, LengthsThatCannotBeKnownAreRefusedWithTheirReasons) {
  // Cut inside a frame: a download that stopped.
  const std::string cut = Make("cut.mp3", "lame --quiet -t -b 128 {in44} {out}");
  const std::size_t cut_at = FrameStart(ReadAll(cut), static_cast<std::size_t>(fs::file_size(cut)) / 2) + 100;
  const std::string cut_time = TimeOfWholeFrames(ReadAll(cut), cut_at, folder / "whole.mp3");
  fs::resize_file(cut, cut_at);
  // Cut between two frames, the LAME header counting more.
  const std::string short_of_header = Make("short.mp3", "lame --quiet -b 128 {in44} {out}");
  {
    const std::string bytes = ReadAll(short_of_header);
    fs::resize_file(short_of_header, FrameStart(bytes, bytes.size() / 2));
  }
  // STREAMINFO without a count, and no frames after it.
  const std::string empty_flac = Make("empty.flac", "ffmpeg -v error -i {in44} -f flac - > {out}");
  {
    const std::string bytes = ReadAll(empty_flac);
    const std::size_t first_frame = bytes.find("\xff\xf8", 42);
    fs::resize_file(empty_flac, first_frame);
  }
  // A damaged frame in a stream only a decode can count.
  const std::string damaged = Make("damaged.flac", "ffmpeg -v error -i {in44} -f flac - > {out}");
  {
    std::fstream file(damaged, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(fs::file_size(damaged) / 2));
    file.put('\x55').put('\xaa').put('\x55');
  }
  // A FLAC cut short: STREAMINFO gives the whole count, its last frame
  // ends before it, and a decode meets the cut frame.
  const std::string cut_flac = Make("cut.flac", "flac -s -o {out} {in44}");
  {
    // Halfway between two frame headers, never where one frame ends: a cut
    // there would leave a whole, shorter stream.
    const std::string bytes = ReadAll(cut_flac);
    const std::size_t next = bytes.find("\xff\xf8", bytes.size() / 2);
    const std::size_t before = bytes.rfind("\xff\xf8", bytes.size() / 2);
    ASSERT_NE(next, std::string::npos);
    fs::resize_file(cut_flac, (before + next) / 2);
  }
  const std::string cut_flac_time = TimeText(HundredthsOf(DecodedFrames(cut_flac).value_or(-1), 44100));
  // A FLAC cut where a frame ends: whole frames, short of STREAMINFO's total.
  const std::string boundary_flac = Make("boundary.flac", "flac -s -o {out} {in44}");
  {
    const std::string bytes = ReadAll(boundary_flac);
    fs::resize_file(boundary_flac, bytes.find("\xff\xf8", bytes.size() / 2));
  }
  const std::string boundary_time = TimeText(HundredthsOf(DecodedFrames(boundary_flac).value_or(-1), 44100));
  // A WAV whose data chunk says 0, with audio after it.
  const std::string zero = Make("zero.wav", "sox {in22} {out}");
  {
    std::string bytes = ReadAll(zero);
    bytes.replace(bytes.find("data") + 4, 4, std::string(4, '\0'));
    std::ofstream(zero, std::ios::binary | std::ios::trunc) << bytes;
  }
  struct Case {
    std::string path, reason;
  };
  const Case cases[] = {
      {cut, "the stream ends inside a frame at " + cut_time},
      {cut_flac, "the stream ends inside a frame at " + cut_flac_time},
      {boundary_flac, "the stream ends at " + boundary_time + ", short of the 0:02.35 its header gives"},
      {empty_flac, "the stream decodes to no audio"},
      {zero, "the stream decodes to no audio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    AudioFile file;
    const Refusal refusal = ReadAudioFile(c.path, file);
    EXPECT_EQ(refusal.code, 72);
    EXPECT_EQ(refusal.text, c.reason);
  }
  AudioFile file;
  const Refusal header = ReadAudioFile(short_of_header, file);
  EXPECT_EQ(header.code, 72);
  EXPECT_TRUE(header.text.starts_with("the stream ends short of its LAME header's length at 0:01.")) << header.text;
  // Where libFLAC notices depends on how the bytes fall: a frame whose
  // checksum fails, or the sync lost inside it, before the stream's end.
  const Refusal crc = ReadAudioFile(damaged, file);
  EXPECT_EQ(crc.code, 72);
  const std::size_t at = crc.text.rfind(" at ");
  ASSERT_NE(at, std::string::npos) << crc.text;
  EXPECT_TRUE(crc.text.substr(0, at) == "a frame is damaged (its checksum does not match)" ||
              crc.text.substr(0, at) == "the stream loses its frame sync")
      << crc.text;
  EXPECT_LT(crc.text.substr(at + 4), TimeText(HundredthsOf(DecodedFrames(folder / "in44.wav").value_or(0), 44100)))
      << "before the stream's end";
}

// The stream the recording will read: its frames add up to the length, and
// a seek lands on the very frame a read from the start reaches.
TEST_F(Encoded, TheDecodedStreamAddsUpAndSeeksExactly) {
  const Row rows[] = {
      {"MP3 with a LAME header", "s.mp3", "lame --quiet -b 160 {in44} {out}"},
      {"AAC in M4A", "s.m4a", "ffmpeg -v error -i {in44} -c:a aac {out}"},
      {"FLAC written to a pipe", "s.flac", "ffmpeg -v error -i {in44} -f flac - > {out}"},
      {"AIFF-C (libsndfile)", "s.aifc", "sox {in22} -e u-law {out}"},
      {"WavPack", "s.wv", "wavpack -q {in48} -o {out}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = Make(row.name, row.command);
    AudioFile file;
    ASSERT_FALSE(ReadAudioFile(path, file));
    std::unique_ptr<AudioStream> stream;
    ASSERT_FALSE(OpenAudioStream(path, stream));
    const auto channels = static_cast<std::size_t>(stream->channels());
    std::vector<float> all, piece(4096 * channels);
    std::string error;
    for (long got; (got = stream->Read(piece.data(), 4096, error)) > 0;) {
      all.insert(all.end(), piece.begin(), piece.begin() + got * static_cast<long>(channels));
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(static_cast<std::int64_t>(all.size() / channels), file.samples);
    const long long middle = file.samples / 2 + 17;
    ASSERT_TRUE(stream->Seek(middle, error)) << error;
    ASSERT_EQ(stream->Read(piece.data(), 100, error), 100) << error;
    for (std::size_t i = 0; i < 100 * channels; ++i) {
      ASSERT_FLOAT_EQ(piece[i], all[static_cast<std::size_t>(middle) * channels + i]) << i;
    }
  }
}

}  // namespace
}  // namespace dubsort::testing
