#include "acquire/audio/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "acquire/audio/audio_stream.h"
#include "acquire/places/host_errors.h"
#include "modules/taglib/taglib_module.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

// Rates beyond any audio format's keep the arithmetic in range.
constexpr std::int64_t kHighestRate = std::int64_t{1} << 32;
// Frames counted per call when only decoding counts them.
constexpr long kCountStep = 1 << 20;

// A tag the decoder or TagLib reads wins over the header's of the same name.
void KeepTag(void* context, int field, const char* text, std::size_t length) {
  AudioFile& file = *static_cast<AudioFile*>(context);
  if (field == DUBSORT_TAG_TITLE) file.title.assign(text, length);
  if (field == DUBSORT_TAG_ARTIST) file.artist.assign(text, length);
}

// The tags TagLib reads, for the kinds whose tags it alone reads. A build
// without TagLib names such files by their names.
void ReadTaglibTags(int fd, int format, AudioFile& file) {
  std::string ignored;
  const auto* taglib = LoadModuleTable<DubsortTaglibModule>(kTaglibModule, ignored);
  if (taglib) taglib->read_tags(fd, format, KeepTag, &file);
}

// The frames of a stream that only a full read counts.
Refusal CountFrames(AudioStream& stream, std::int64_t& frames) {
  std::int64_t counted = 0;
  for (;;) {
    std::string error;
    const long got = stream.Read(nullptr, kCountStep, error);
    if (got < 0) {
      return Refuse(kUnknownMedium, error + " at " + HundredthsText(ScaleHalfToEven(counted, 100, stream.rate())));
    }
    if (got == 0) break;
    counted += got;
  }
  // A file with no samples at all states so in its header, which is read
  // before a decoder is asked: a stream only a decode can count is not one.
  if (counted == 0) return Refuse(kUnknownMedium, "the stream decodes to no audio");
  frames = counted;
  return {};
}

}  // namespace

Refusal ReadAudioFile(const std::string& path, AudioFile& file) {
  Refusal refusal;
  const UniqueFd fd(OpenAudioFileDescriptor(path, refusal));
  if (fd.get() < 0) return refusal;
  const AudioKind* kind = AudioKindOf(path);
  if (!kind) return Refuse(kUnknownMedium, "no decoder knows files named so");
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) return Refuse(CodeForHostError(errno));

  AudioFile read;
  std::optional<AudioHeader> header;
  if (kind->header) {
    int error = 0;
    header = kind->header(FileBytes(fd.get(), error), static_cast<std::int64_t>(info.st_size));
    if (error != 0) return Refuse(error);
  }
  bool tagged = header && header->tags_read;
  if (header) {
    read.title = header->title;
    read.artist = header->artist;
  }
  if (header && header->frames) {
    read.samples = *header->frames;
    read.rate = header->rate;
  } else {
    std::unique_ptr<AudioStream> stream;
    const int copy = fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return Refuse(CodeForHostError(errno));
    if (Refusal opened = OpenAudioStream(*kind, copy, stream)) return opened;
    read.rate = stream->rate();
    // Where the header was read but gives no exact count, the decoder would
    // state the same header's: only its decode counts. A decoder that finds
    // no frames in a file it did not find empty (a WAV whose data chunk says
    // 0, with audio after it) is taken at its decode too.
    read.samples = header ? 0 : stream->stated_frames();
    if (read.samples <= 0) {
      if (Refusal counted = CountFrames(*stream, read.samples)) return counted;
    }
    // Whole frames that stop short of the count the header states: a copy or
    // a download cut where a frame ended.
    if (header && header->stated_frames > read.samples) {
      return Refuse(kUnknownMedium, "the stream ends at " + HundredthsText(ScaleHalfToEven(read.samples, 100, read.rate)) +
                                        ", short of the " +
                                        HundredthsText(ScaleHalfToEven(header->stated_frames, 100, read.rate)) +
                                        " its header gives");
    }
    if (!tagged) tagged = stream->Tags(KeepTag, &read);
  }
  if (!tagged && kind->taglib_format != 0) ReadTaglibTags(fd.get(), kind->taglib_format, read);
  if (read.rate <= 0 || read.rate > kHighestRate || read.samples < 0) {
    return Refuse(kUnknownMedium, "its sample rate (" + std::to_string(read.rate) + ") is no audio rate");
  }
  file = std::move(read);
  return {};
}

std::int64_t AudioHundredths(const AudioFile& file) {
  if (file.rate <= 0) return 0;
  return ScaleHalfToEven(file.samples, 100, file.rate);
}

}  // namespace dubsort
