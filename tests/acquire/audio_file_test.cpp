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

#include "support/unprivileged.h"
#include "audio_fixtures.h"
#include "host_fixtures.h"
#include "mp4_fixtures.h"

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
      {12345, 1000, 1234},    // milliseconds: 1234.5 to the even 1234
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

TEST(HasAudioExtension, KnowsAudioNamesInAnyCase) {
  for (const char* name : {"a.wav", "A.WAV", "x.flac", "x.FLaC", "song.mp3", "s.ogg", "s.opus", "s.aiff", "s.aif"}) {
    EXPECT_TRUE(HasAudioExtension(name)) << name;
  }
  for (const char* name : {"cover.jpg", "rip.log", "disc.cue", "list.m3u", "info.nfo", "flac", ".flac", "x.flac.txt",
                           "TRACK01.CDA", ""}) {
    EXPECT_FALSE(HasAudioExtension(name)) << name;
  }
#if DUBSORT_TEST_TAGLIB
  for (const char* name : {"a.m4a", "a.wv", "a.ape", "a.wma"}) EXPECT_TRUE(HasAudioExtension(name)) << name;
#endif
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
    ASSERT_EQ(ReadAudioFile(folder / c.name, file), 0) << c.name;
    EXPECT_EQ(file.samples, c.samples) << c.name;
    EXPECT_EQ(file.rate, c.rate) << c.name;
    EXPECT_EQ(file.title, std::string("Title ") + c.name);
    EXPECT_EQ(file.artist, "Artist") << c.name;
  }
}

// MP3 carries the encoder's padding unless a gapless header says otherwise,
// so its length is the decoder's, close to what was written.
TEST(ReadAudioFile, ReadsMp3) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "a.mp3", kMp3, 44100, 44100 * 2, "Song", "Band"));
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "a.mp3", file), 0);
  EXPECT_EQ(file.rate, 44100);
  EXPECT_NEAR(static_cast<double>(file.samples), 44100.0 * 2, 44100 * 0.1);
  EXPECT_EQ(file.title, "Song");
  EXPECT_EQ(file.artist, "Band");
}

#if DUBSORT_TEST_TAGLIB
// libsndfile reads no MP4; TagLib gives its length in whole milliseconds,
// from the media header's duration, rounded to the nearest.
TEST(ReadAudioFile, ReadsM4aInMillisecondsThroughTaglib) {
  TempFolder folder;
  struct Case {
    const char* name;
    M4aCodec codec;
    std::uint32_t rate, samples;
    std::int64_t milliseconds;
  };
  const Case cases[] = {
      {"aac.m4a", M4aCodec::kAac, 48000, 48240, 1005},
      {"alac.m4a", M4aCodec::kAlac, 44100, 44100 * 3, 3000},
      {"odd rate.m4a", M4aCodec::kAac, 12345, 12345 * 2, 2000},
      {"nearest.M4A", M4aCodec::kAac, 44100, 44131, 1001},  // 1000.70 ms
      {"empty.m4a", M4aCodec::kAlac, 48000, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteM4a(folder / c.name, c.rate, c.samples, std::string("Title ") + c.name, "Artist \xc3\xa9", c.codec));
    AudioFile file;
    ASSERT_EQ(ReadAudioFile(folder / c.name, file), 0) << c.name;
    EXPECT_EQ(file.samples, c.milliseconds) << c.name;
    EXPECT_EQ(file.rate, 1000) << c.name;
    EXPECT_EQ(file.title, std::string("Title ") + c.name);
    EXPECT_EQ(file.artist, "Artist \xc3\xa9") << c.name;
  }
}

// Cut inside the movie box, the file's boxes no longer add up: no length.
TEST(ReadAudioFile, M4aCutInsideItsMovieBoxIs72) {
  TempFolder folder;
  ASSERT_TRUE(WriteM4a(folder / "cut.m4a", 48000, 48240, "Title", "Artist"));
  std::ifstream in(folder / "cut.m4a", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t moov = bytes.find("moov");
  ASSERT_NE(moov, std::string::npos);
  const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])); };
  const std::size_t moov_size = byte(moov - 4) << 24 | byte(moov - 3) << 16 | byte(moov - 2) << 8 | byte(moov - 1);
  ASSERT_LT(moov - 4 + moov_size, bytes.size());
  std::filesystem::resize_file(folder / "cut.m4a", moov - 4 + moov_size / 2);
  AudioFile file;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ReadAudioFile(folder / "cut.m4a", file), 72);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
#endif

TEST(ReadAudioFile, ZeroLengthWavIsATrackOfNoLength) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "empty.wav", kWav, 44100, 0));
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "empty.wav", file), 0);
  EXPECT_EQ(file.samples, 0);
  EXPECT_EQ(AudioHundredths(file), 0);
}

TEST(ReadAudioFile, NoTagsLeaveTitleEmpty) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "plain.flac", kFlac, 44100, 100));
  AudioFile file;
  ASSERT_EQ(ReadAudioFile(folder / "plain.flac", file), 0);
  EXPECT_EQ(file.title, "");
  EXPECT_EQ(file.artist, "");
}

TEST(ReadAudioFile, RefusesWhatIsNotAudio) {
  TempFolder folder;
  WriteFile(folder / "text.flac", "this is no audio at all\n");
  WriteFile(folder / "empty.mp3", "");
  WriteFile(folder / "zeros.wav", std::string(4096, '\0'));
  WriteFile(folder / "junk.m4a", std::string(300, 'x'));
  WriteFile(folder / "junk.wv", "wvpk" + std::string(100, '\xff'));
  WriteFile(folder / "junk.ape", std::string(100, '\x01'));
  WriteFile(folder / "junk.wma", std::string(100, '\x30'));
  for (const char* name : {"text.flac", "empty.mp3", "zeros.wav", "junk.m4a", "junk.wv", "junk.ape", "junk.wma"}) {
    AudioFile file;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadAudioFile(folder / name, file), 72) << name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << name;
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
    const int code = ReadAudioFile(folder / name, file);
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
      return ReadAudioFile(path, file);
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
      const int code = ReadAudioFile(folder / name, file);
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
  ASSERT_EQ(ReadAudioFile(locked, readable), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  AsUnprivilegedUser(folder.path(), [&] {
    if (access(locked.c_str(), R_OK) == 0) GTEST_SKIP() << "file modes do not stop this user: chmod does not refuse";
    AudioFile file;
    EXPECT_EQ(ReadAudioFile(locked, file), 75);
  });
}

// Each file is closed when it has been read: no descriptor is left behind.
TEST(ReadAudioFile, LeavesNoFileOpen) {
  TempFolder folder;
  ASSERT_TRUE(WriteSound(folder / "a.flac", kFlac, 44100, 441));
  WriteFile(folder / "b.flac", "junk");
  const auto open_count = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const auto before = open_count();
  for (int i = 0; i < 20; ++i) {
    AudioFile file;
    ReadAudioFile(folder / "a.flac", file);
    ReadAudioFile(folder / "b.flac", file);
  }
  EXPECT_EQ(open_count(), before);
}

}  // namespace
}  // namespace dubsort::testing

#endif  // DUBSORT_TEST_AUDIO
