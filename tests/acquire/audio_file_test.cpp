#include "acquire/audio/audio_file.h"

#if DUBSORT_TEST_AUDIO

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "support/unprivileged.h"
#include "audio_fixtures.h"
#include "host_fixtures.h"

namespace dubsort::testing {
namespace {

TEST(AudioHundredths, RoundsHalvesToEven) {
  struct Case {
    std::int64_t samples, rate, hundredths;
  };
  const Case cases[] = {
      {441, 44100, 1},        // 0:00.01
      {720, 48000, 2},        // 1.5 hundredths: up to the even 2
      {240, 48000, 0},        // 0.5 hundredths: down to the even 0
      {1200, 48000, 2},       // 2.5: down to 2
      {1680, 48000, 4},       // 3.5: up to 4
      {661, 44100, 1},        // 1.4988: 1
      {662, 44100, 2},        // 1.5011: 2
      {44100 * 61, 44100, 6100},
      {0, 44100, 0},
      {12345, 1000, 1234},    // 1234.5 to the even 1234
      {12355, 1000, 1236},    // 1235.5 to 1236
      {10, 0, 0},             // no rate, no length
      {-5, 44100, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioHundredths({c.samples, c.rate, "", ""}), c.hundredths) << c.samples << " at " << c.rate;
  }
}

TEST(AudioHundredths, HugeCountsDoNotOverflow) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(AudioHundredths({most, 1, "", ""}), most);
  EXPECT_EQ(AudioHundredths({most, 48000, "", ""}), most / 48000 * 100 + (most % 48000) * 100 / 48000);
}

// One table knows every audio name, whether or not this build decodes it:
// a file whose decoder is missing is refused with its library's name.
TEST(HasAudioExtension, KnowsAudioNamesInAnyCase) {
  for (const char* name : {"a.wav", "A.WAV", "x.flac", "x.FLaC", "song.mp3", "s.ogg", "s.opus", "s.aiff", "s.aif",
                           "a.m4a", "a.wv", "a.ape", "a.wma", "a.aac", "a.oga", "a.alac", "a.aifc", "a.mp4"}) {
    EXPECT_TRUE(HasAudioExtension(name)) << name;
  }
  for (const char* name : {"cover.jpg", "rip.log", "disc.cue", "list.m3u", "info.nfo", "flac", ".flac", "x.flac.txt",
                           "TRACK01.CDA", "a.mp", "a.m4", ""}) {
    EXPECT_FALSE(HasAudioExtension(name)) << name;
  }
}

// Sample-exact formats give their length to the sample.
TEST(ReadAudioFile, ReadsExactLengthsAndTags) {
  TempFolder folder;
  struct Case {
    const char* name;
    int format, rate;
    long samples;
  };
  const Case cases[] = {
      {"a.wav", kWav, 44100, 441},
      {"b.flac", kFlac, 48000, 720},
      {"c.flac", kFlac, 48000, 240},
      {"d.wav", kWav, 22050, 22050 * 3 + 7},
      {"e.ogg", kOgg, 44100, 44100},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteSound(folder / c.name, c.format, c.rate, c.samples, std::string("Title ") + c.name, "Artist"));
    AudioFile file;
    ASSERT_EQ(ReadAudioFile(folder / c.name, file).code, 0) << c.name;
    EXPECT_EQ(file.samples, c.samples) << c.name;
    EXPECT_EQ(file.rate, c.rate) << c.name;
    EXPECT_EQ(file.title, std::string("Title ") + c.name);
    EXPECT_EQ(file.artist, "Artist") << c.name;
  }
}

// libsndfile writes no gapless header, so the encoder's delay and padding
// are part of the stream: its length is the decoder's, close to what was
// written (the table of encoded files checks MP3 lengths to the sample).
TEST(ReadAudioFile, ReadsMp3) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "a.mp3", kMp3, 44100, 44100 * 2, "Song", "Band"));
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "a.mp3", file).code, 0);
  EXPECT_EQ(file.rate, 44100);
  EXPECT_NEAR(static_cast<double>(file.samples), 44100.0 * 2, 44100 * 0.1);
  EXPECT_EQ(file.title, "Song");
  EXPECT_EQ(file.artist, "Band");
}

// An ID3 chunk's tags, which TagLib reads, win over LIST/INFO's.
TEST(ReadAudioFile, AWavsId3ChunkNamesIt) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "tagged.wav", kWav, 8000, 800, "Info Title", "Info Artist"));
  const auto be32 = [](std::size_t n) {
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16 & 0xff), static_cast<char>(n >> 8 & 0xff),
                       static_cast<char>(n & 0xff)};
  };
  const std::string text = std::string(1, '\0') + "Chunk Title";
  const std::string frame = "TIT2" + be32(text.size()) + std::string(2, '\0') + text;
  // ID3v2.3: a 28-bit syncsafe size, which a tag this small fits in a byte of.
  const std::string tag = std::string("ID3\x03\x00\x00\x00\x00\x00", 9) + static_cast<char>(frame.size()) + frame;
  std::string chunk = "id3 " + std::string{static_cast<char>(tag.size()), 0, 0, 0} + tag;
  if (tag.size() % 2) chunk += '\0';
  std::ifstream in(folder / "tagged.wav", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  bytes += chunk;
  const std::size_t riff = bytes.size() - 8;
  bytes.replace(4, 4, std::string{static_cast<char>(riff & 0xff), static_cast<char>(riff >> 8 & 0xff),
                                  static_cast<char>(riff >> 16 & 0xff), static_cast<char>(riff >> 24)});
  WriteFile(folder / "tagged.wav", bytes);
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "tagged.wav", file).code, 0);
  EXPECT_EQ(file.samples, 800);
  EXPECT_EQ(file.title, "Chunk Title");
  EXPECT_EQ(file.artist, "Info Artist");
}

TEST(ReadAudioFile, ZeroLengthWavIsATrackOfNoLength) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "empty.wav", kWav, 44100, 0));
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "empty.wav", file).code, 0);
  EXPECT_EQ(file.samples, 0);
  EXPECT_EQ(AudioHundredths(file), 0);
}

TEST(ReadAudioFile, NoTagsLeaveTitleEmpty) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "plain.flac", kFlac, 44100, 100));
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "plain.flac", file).code, 0);
  EXPECT_EQ(file.title, "");
  EXPECT_EQ(file.artist, "");
}

// What no decoder reads is refused with the decoder's words, and none of
// its complaints reaches the terminal.
TEST(ReadAudioFile, RefusesWhatIsNotAudioWithTheDecodersReason) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string bytes, reason;
  };
  const Case cases[] = {
      {"text.flac", "this is no audio at all\n", "libFLAC finds no FLAC stream in it"},
      {"empty.mp3", "", "libmpg123 finds no MPEG audio frame in it"},
      {"noise.mp3", std::string(3000, '\x55'), "libmpg123 finds no MPEG audio frame in it"},
      {"zeros.wav", std::string(4096, '\0'), "libsndfile: Format not recognised."},
      {"text.ogg", "OggS is not enough", "libsndfile: File contains data in an unimplemented format."},
      {"junk.m4a", std::string(300, 'x'), "FFmpeg cannot read it: Invalid data found when processing input"},
      {"junk.wv", "wvpk" + std::string(100, '\xff'), "FFmpeg cannot read it: Invalid data found when processing input"},
      {"junk.ape", std::string(100, '\x01'), "FFmpeg cannot read it: Invalid data found when processing input"},
      {"junk.wma", std::string(100, '\x30'), "FFmpeg cannot read it: Invalid data found when processing input"},
  };
  for (const Case& c : cases) {
    WriteFile(folder / c.name, c.bytes);
    AudioFile file;
    ::testing::internal::CaptureStderr();
    const Refusal refusal = ReadAudioFile(folder / c.name, file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
    EXPECT_EQ(refusal.code, 72) << c.name;
    EXPECT_EQ(refusal.text, c.reason) << c.name;
  }
}

TEST(ReadAudioFile, TruncatedFileGivesTheDecodersLengthOrNone) {
  TempFolder folder;
  for (const char* name : {"cut.flac", "cut.mp3", "cut.wav"}) {
    const int format = std::string(name).ends_with(".flac") ? kFlac : std::string(name).ends_with(".mp3") ? kMp3 : kWav;
    ASSERT_TRUE(WriteSound(folder / name, format, 44100, 44100 * 2));
    std::filesystem::resize_file(folder / name, std::filesystem::file_size(folder / name) / 2);
    AudioFile file;
    // The decoders complain about such files; none of it may reach the screen.
    ::testing::internal::CaptureStderr();
    const int code = ReadAudioFile(folder / name, file).code;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << name;
    EXPECT_TRUE(code == 0 || code == 72) << name << " gave " << code;
    if (code == 0) {
      EXPECT_GE(file.samples, 0) << name;
      EXPECT_LE(file.samples, 44100 * 3) << name;
    }
  }
}

TEST(ReadAudioFile, MissingFolderAndSpecialFilesAre75AtOnce) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "dir.flac");
  ASSERT_EQ(mkfifo((folder / "pipe.flac").c_str(), 0600), 0);
  for (const std::string& path : {folder / "missing.flac", folder / "dir.flac", folder / "pipe.flac",
                                 std::string("/dev/null"), std::string("/dev/zero")}) {
    auto result = std::async(std::launch::async, [&] {
      AudioFile file;
      return ReadAudioFile(path, file).code;
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << path;
    EXPECT_EQ(result.get(), 75) << path;
  }
}

// The header says one length; what is appended meanwhile changes nothing
// but may make a decoder give up: a length or 72, never a hang.
TEST(ReadAudioFile, AFileThatGrowsWhileReadGivesALengthOr72) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "growing.flac", kFlac, 44100, 44100));
  ASSERT_TRUE(WriteSound(folder / "growing.wav", kWav, 44100, 44100));
  std::atomic<bool> done = false;
  std::thread writer([&] {
    std::ofstream flac(folder / "growing.flac", std::ios::binary | std::ios::app);
    std::ofstream wav(folder / "growing.wav", std::ios::binary | std::ios::app);
    while (!done) {
      flac << std::string(4096, '\x5a') << std::flush;
      wav << std::string(4096, '\x5a') << std::flush;
    }
  });
  for (int i = 0; i < 50; ++i) {
    for (const char* name : {"growing.flac", "growing.wav"}) {
      AudioFile file;
      const int code = ReadAudioFile(folder / name, file).code;
      EXPECT_TRUE(code == 0 || code == 72) << name << " gave " << code;
      if (code == 0) {
        EXPECT_EQ(file.rate, 44100) << name;
      }
    }
  }
  done = true;
  writer.join();
}

TEST(ReadAudioFile, UnreadableFileIs75) {
  TempFolder folder;
  const std::string locked = folder / "locked.wav";
  ASSERT_TRUE(WriteSound(locked, kWav, 44100, 441));
  // Read while it can be: the file is good, and the decoder is loaded
  // before the check gives up root, which a build folder may be closed to.
  AudioFile readable;
  ASSERT_EQ(ReadAudioFile(locked, readable).code, 0);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  AsUnprivilegedUser(folder.path(), [&] {
    if (access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "file modes do not stop this user: chmod does not refuse";
    AudioFile file;
    EXPECT_EQ(ReadAudioFile(locked, file).code, 75);
  });
}

// Each file is closed when it has been read: no descriptor is left behind.
// Each file is closed when it has been read, through every decoder and
// every way it fails: no descriptor is left behind, and none is closed
// twice. Regression: libsndfile 1.2 closed the descriptor it was given when
// it failed, so the reader that tried the file next read a closed one.
TEST(ReadAudioFile, LeavesNoFileOpen) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "a.flac", kFlac, 44100, 441));
  ASSERT_TRUE(WriteSound(folder / "a.mp3", kMp3, 44100, 4410, "Song"));
  ASSERT_TRUE(WriteSound(folder / "a.ogg", kOgg, 44100, 4410));
  const std::vector<std::string> names = {"a.flac", "a.mp3", "a.ogg", "b.flac", "b.wav", "b.mp3", "b.m4a"};
  WriteFile(folder / "b.flac", "junk");
  WriteFile(folder / "b.wav", "RIFF junk that libsndfile refuses");
  WriteFile(folder / "b.mp3", std::string(500, 'x'));
  WriteFile(folder / "b.m4a", std::string(500, 'x'));
  const auto open_count = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  // Once first, so that the modules' own descriptors (if any) are open.
  for (const std::string& name : names) {
    AudioFile file;
    ReadAudioFile(folder / name, file);
  }
  const auto before = open_count();
  for (int i = 0; i < 20; ++i) {
    for (const std::string& name : names) {
      AudioFile file;
      ReadAudioFile(folder / name, file);
    }
  }
  EXPECT_EQ(open_count(), before);
  // A descriptor opened after them all is still good: none was closed twice.
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "a.mp3", file).code, 0);
  EXPECT_EQ(file.title, "Song");
}

}  // namespace
}  // namespace dubsort::testing

#endif  // DUBSORT_TEST_AUDIO
