#include "acquire/audio/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>
#include <memory>

#include "acquire/places/host_errors.h"
#include "console/ascii.h"
#include "program/failures.h"

#ifndef DUBSORT_HAVE_SNDFILE
#define DUBSORT_HAVE_SNDFILE 0
#endif
#ifndef DUBSORT_HAVE_TAGLIB
#define DUBSORT_HAVE_TAGLIB 0
#endif

#if DUBSORT_HAVE_SNDFILE
#include <sndfile.h>
#endif
#if DUBSORT_HAVE_TAGLIB
#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tfilestream.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#endif

namespace dubsort {
namespace {

// Which decoder knows a format by its extension. libsndfile is asked first
// for everything it reads, TagLib for the rest and for every file's tags.
enum class Decoder { kNone, kSndfile, kTaglib };

struct Extension {
  std::string_view suffix;
  Decoder decoder;
};

constexpr std::array kExtensions{
    Extension{".wav", Decoder::kSndfile},  Extension{".wave", Decoder::kSndfile},
    Extension{".aif", Decoder::kSndfile},  Extension{".aiff", Decoder::kSndfile},
    Extension{".aifc", Decoder::kSndfile}, Extension{".flac", Decoder::kSndfile},
    Extension{".ogg", Decoder::kSndfile},  Extension{".oga", Decoder::kSndfile},
    Extension{".opus", Decoder::kSndfile}, Extension{".mp3", Decoder::kSndfile},
    Extension{".m4a", Decoder::kTaglib},   Extension{".m4b", Decoder::kTaglib},
    Extension{".mp4", Decoder::kTaglib},   Extension{".aac", Decoder::kTaglib},
    Extension{".alac", Decoder::kTaglib},  Extension{".wv", Decoder::kTaglib},
    Extension{".ape", Decoder::kTaglib},   Extension{".wma", Decoder::kTaglib},
    Extension{".asf", Decoder::kTaglib},
};

Decoder DecoderFor(std::string_view name) {
  for (const Extension& extension : kExtensions) {
    if (EndsWithIgnoringCase(name, extension.suffix) && name.size() > extension.suffix.size()) {
      return extension.decoder;
    }
  }
  return Decoder::kNone;
}

// Whether this build has a decoder that may read a file of kind `decoder`:
// TagLib measures the formats libsndfile reads too, when libsndfile is left out.
bool Available(Decoder decoder) {
  switch (decoder) {
    case Decoder::kSndfile:
      return DUBSORT_HAVE_SNDFILE || DUBSORT_HAVE_TAGLIB;
    case Decoder::kTaglib:
      return DUBSORT_HAVE_TAGLIB;
    case Decoder::kNone:
      break;
  }
  return false;
}

// Rates beyond any audio format's keep the arithmetic below in range.
constexpr std::int64_t kHighestRate = std::int64_t{1} << 32;

#if DUBSORT_HAVE_SNDFILE
// libsndfile keeps its own complaints in the handle, but the mpg123 it reads
// MP3 through prints warnings on stderr (a damaged Xing header, a bad frame)
// and libsndfile gives no way to quiet it. Standard error is pointed at
// /dev/null while libsndfile has a file open, so that nothing lands on the
// screen; the reader runs on the program's one thread.
class QuietStderr {
 public:
  QuietStderr() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
    const UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (saved_ >= 0 && null.get() >= 0) quiet_ = dup2(null.get(), STDERR_FILENO) == STDERR_FILENO;
  }
  ~QuietStderr() {
    if (quiet_) dup2(saved_, STDERR_FILENO);
    if (saved_ >= 0) close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
  bool quiet_ = false;
};

struct SndfileCloser {
  void operator()(SNDFILE* sound) const { sf_close(sound); }
};

// The descriptor stays ours to close.
bool ReadWithSndfile(int fd, AudioFile& file) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  const QuietStderr quiet;
  SF_INFO info{};
  const std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open_fd(fd, SFM_READ, &info, SF_FALSE));
  if (!sound) return false;
  // A stream that does not say how long it is has no length to plan with.
  if (info.samplerate <= 0 || info.frames < 0 || info.frames == SF_COUNT_MAX) return false;
  file.samples = info.frames;
  file.rate = info.samplerate;
  if (const char* title = sf_get_string(sound.get(), SF_STR_TITLE)) file.title = title;
  if (const char* artist = sf_get_string(sound.get(), SF_STR_ARTIST)) file.artist = artist;
  return true;
}
#endif

#if DUBSORT_HAVE_TAGLIB
// The TagLib reader for the format the name says. Each is given the stream
// rather than the path, so that it reads the very file checked above.
std::unique_ptr<TagLib::File> TaglibFile(std::string_view name, TagLib::IOStream* stream) {
  const auto is = [name](std::string_view suffix) { return EndsWithIgnoringCase(name, suffix); };
  const auto style = TagLib::AudioProperties::Average;
  if (is(".m4a") || is(".m4b") || is(".mp4") || is(".aac") || is(".alac")) {
    return std::make_unique<TagLib::MP4::File>(stream, true, style);
  }
  if (is(".wv")) return std::make_unique<TagLib::WavPack::File>(stream, true, style);
  if (is(".ape")) return std::make_unique<TagLib::APE::File>(stream, true, style);
  if (is(".wma") || is(".asf")) return std::make_unique<TagLib::ASF::File>(stream, true, style);
  if (is(".mp3")) return std::make_unique<TagLib::MPEG::File>(stream, TagLib::ID3v2::FrameFactory::instance(), true, style);
  if (is(".flac")) return std::make_unique<TagLib::FLAC::File>(stream, TagLib::ID3v2::FrameFactory::instance(), true, style);
  if (is(".ogg") || is(".oga")) return std::make_unique<TagLib::Ogg::Vorbis::File>(stream, true, style);
  if (is(".opus")) return std::make_unique<TagLib::Ogg::Opus::File>(stream, true, style);
  if (is(".wav") || is(".wave")) return std::make_unique<TagLib::RIFF::WAV::File>(stream, true, style);
  if (is(".aif") || is(".aiff") || is(".aifc")) return std::make_unique<TagLib::RIFF::AIFF::File>(stream, true, style);
  return nullptr;
}

// Takes the tags TagLib finds (they win over libsndfile's, which knows fewer
// kinds) and, when `want_length`, the length in milliseconds.
bool ReadWithTaglib(int fd, std::string_view name, bool want_length, AudioFile& file) {
  if (lseek(fd, 0, SEEK_SET) != 0) return false;
  // The stream closes what it is given, so it gets its own descriptor of
  // the same open file.
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) ThrowIfMachineFailure(errno);
  if (copy < 0) return false;
  TagLib::FileStream stream(copy, true);
  if (!stream.isOpen()) return false;
  const std::unique_ptr<TagLib::File> audio = TaglibFile(name, &stream);
  if (!audio || !audio->isValid()) return false;
  if (const TagLib::Tag* tag = audio->tag()) {
    if (!tag->title().isEmpty()) file.title = tag->title().to8Bit(true);
    if (!tag->artist().isEmpty()) file.artist = tag->artist().to8Bit(true);
  }
  if (!want_length) return true;
  const TagLib::AudioProperties* properties = audio->audioProperties();
  // TagLib takes a file without the header it looks for for one without
  // properties; only a real stream has a sample rate.
  if (!properties || properties->sampleRate() <= 0 || properties->lengthInMilliseconds() < 0) return false;
  file.samples = properties->lengthInMilliseconds();
  file.rate = 1000;
  return true;
}
#endif

}  // namespace

bool HasAudioExtension(std::string_view name) { return Available(DecoderFor(name)); }

int ReadAudioFile(const std::string& path, AudioFile& file) {
  // Look before opening: opening a FIFO waits for a writer, and opening a
  // device can act on it (a tape rewinds). Only a regular file is audio.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return kFileAccess;
  // O_NONBLOCK still, in case the entry was swapped for a FIFO since the look.
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) ThrowIfMachineFailure(errno);
  if (fd.get() < 0) return kFileAccess;
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return kFileAccess;
  // Reads that follow may block as on any regular file, never wait for a writer.
  fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

  AudioFile read;
  bool measured = false;
  const Decoder decoder = DecoderFor(path);
#if DUBSORT_HAVE_SNDFILE
  if (decoder == Decoder::kSndfile) measured = ReadWithSndfile(fd.get(), read);
#endif
#if DUBSORT_HAVE_TAGLIB
  if (decoder != Decoder::kNone) {
    const bool tagged = ReadWithTaglib(fd.get(), path, !measured, read);
    measured = measured || tagged;
  }
#endif
  (void)decoder;
  if (!measured || read.rate <= 0 || read.rate > kHighestRate || read.samples < 0) return kUnknownMedium;
  file = std::move(read);
  return 0;
}

std::int64_t AudioHundredths(const AudioFile& file) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  if (file.rate <= 0 || file.rate > kMost / 200 || file.samples <= 0) return 0;
  const std::int64_t whole = file.samples / file.rate;
  if (whole > kMost / 100 - 1) return kMost;
  // Split so that nothing overflows: the remainder is below the rate.
  const std::int64_t rest = file.samples % file.rate;
  const std::int64_t scaled = rest * 100;
  std::int64_t hundredths = scaled / file.rate;
  const std::int64_t twice_remainder = 2 * (scaled % file.rate);
  if (twice_remainder > file.rate || (twice_remainder == file.rate && hundredths % 2 == 1)) ++hundredths;
  return whole * 100 + hundredths;
}

}  // namespace dubsort
