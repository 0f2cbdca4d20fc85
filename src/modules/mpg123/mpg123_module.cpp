// The libmpg123 module: every MP3 (and MPEG layer I and II) stream, whatever
// its headers. The length is that of an accurate scan, which walks every
// frame header without decoding, with gapless decoding on: where a LAME
// header gives the encoder's delay and padding they are removed, as players
// remove them. Junk and tags before the first frame are skipped as players
// skip them. The tags are the stream's ID3 tags (version 2, else 1).

#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "modules/decoder_error.h"
#include "modules/decoder_module.h"

namespace {

// The file, read through a buffer of its own: the scan asks for every frame
// header and body in turn, a few hundred bytes each, and a system call for
// each would cost more than the scan.
struct File {
  static constexpr std::size_t kBufferBytes = 1 << 16;
  int fd;
  off_t at = 0;             // where the next read starts
  off_t buffered_at = 0;    // the file offset of `buffer`'s first byte
  std::size_t buffered = 0;
  std::unique_ptr<unsigned char[]> buffer = std::make_unique_for_overwrite<unsigned char[]>(kBufferBytes);
};

ssize_t PreadAll(int fd, void* buffer, size_t count, off_t at) {
  for (;;) {
    const ssize_t n = pread(fd, buffer, count, at);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t ReadBytes(void* data, void* buffer, size_t count) {
  File& file = *static_cast<File*>(data);
  const bool inside = file.at >= file.buffered_at && file.at < file.buffered_at + static_cast<off_t>(file.buffered);
  if (!inside) {
    if (count >= File::kBufferBytes) {
      const ssize_t n = PreadAll(file.fd, buffer, count, file.at);
      if (n > 0) file.at += n;
      return n;
    }
    const ssize_t n = PreadAll(file.fd, file.buffer.get(), File::kBufferBytes, file.at);
    if (n <= 0) return n;
    file.buffered_at = file.at;
    file.buffered = static_cast<std::size_t>(n);
  }
  const auto offset = static_cast<std::size_t>(file.at - file.buffered_at);
  const std::size_t given = std::min(count, file.buffered - offset);
  std::memcpy(buffer, file.buffer.get() + offset, given);
  file.at += static_cast<off_t>(given);
  return static_cast<ssize_t>(given);
}

off_t SeekBytes(void* data, off_t offset, int whence) {
  File& file = *static_cast<File*>(data);
  off_t base = 0;
  if (whence == SEEK_CUR) base = file.at;
  if (whence == SEEK_END) {
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return -1;
    base = info.st_size;
  }
  if (base + offset < 0) return -1;
  file.at = base + offset;
  return file.at;
}

// The stream leaves the descriptor to the program.
void Cleanup(void*) {}

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};

}  // namespace

struct DubsortAudioStream {
  File file;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle;
  int channels = 0;
  long long frames = 0;           // of the whole frames the scan found
  long long position = 0;         // the next frame read gives
  bool decoder_behind = false;    // counted past what was decoded: seek first
  const char* cut_short = nullptr;  // why the stream cannot be read to its end
};

namespace {

// Whether the four bytes at `at` start an MPEG audio frame header: a sync,
// then a version, a layer, a bit rate and a sample rate that exist.
bool FrameHeaderAt(int fd, off_t at) {
  unsigned char header[4];
  if (pread(fd, header, sizeof header, at) != static_cast<ssize_t>(sizeof header)) return false;
  return header[0] == 0xff && (header[1] & 0xe0) == 0xe0 && (header[1] & 0x18) != 0x08 && (header[1] & 0x06) != 0 &&
         (header[2] & 0xf0) != 0xf0 && (header[2] & 0x0c) != 0x0c;
}

// Why a scanned stream is not whole, or nullptr. The scan counts whole
// frames only: a frame header after the last of them is a frame cut off by
// the end of the file (a download or a copy that stopped). A LAME header
// counts the frames the encoder wrote, so one that gives more than were
// found says the same of a file cut between two frames.
const char* CutShort(DubsortAudioStream& stream, off_t header_length) {
  mpg123_handle* handle = stream.handle.get();
  const off_t length = mpg123_length(handle);
  const off_t frames = mpg123_framelength(handle);
  off_t number = 0;
  unsigned char* audio = nullptr;
  std::size_t bytes = 0;
  mpg123_frameinfo2 info{};
  if (frames > 0 && mpg123_seek_frame(handle, frames - 1, SEEK_SET) >= 0 &&
      mpg123_decode_frame(handle, &number, &audio, &bytes) == MPG123_OK && mpg123_info2(handle, &info) == MPG123_OK &&
      FrameHeaderAt(stream.file.fd, mpg123_framepos(handle) + info.framesize)) {
    return "the stream ends inside a frame";
  }
  if (header_length >= 0 && header_length != length) return "the stream ends short of its LAME header's length";
  return nullptr;
}

DubsortAudioStream* Open(int fd, DubsortAudioFormat* format, DubsortDecoderError* error) {
  auto stream = std::make_unique<DubsortAudioStream>(DubsortAudioStream{{fd}, nullptr});
  int status = MPG123_OK;
  stream->handle.reset(mpg123_new(nullptr, &status));
  if (!stream->handle) {
    SetDecoderError(error, "libmpg123: %s", mpg123_plain_strerror(status));
    return nullptr;
  }
  mpg123_handle* handle = stream->handle.get();
  // Quiet: the library would print its warnings on standard error. No limit
  // on the junk skipped before the first frame, as players have none.
  mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT, 0);
  mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0);
  if (mpg123_replace_reader_handle(handle, ReadBytes, SeekBytes, Cleanup) != MPG123_OK ||
      mpg123_open_handle(handle, &stream->file) != MPG123_OK) {
    SetDecoderError(error, "libmpg123: %s", mpg123_strerror(handle));
    return nullptr;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK) {
    SetDecoderError(error, "libmpg123 finds no MPEG audio frame in it");
    return nullptr;
  }
  // Only the float output of the one format the stream starts with.
  mpg123_format_none(handle);
  mpg123_format(handle, rate, channels, MPG123_ENC_FLOAT_32);
  // Before the scan the length is the LAME header's, where it has one.
  double unused = 0;
  long delay = -1;
  mpg123_getstate(handle, MPG123_ENC_DELAY, &delay, &unused);
  const off_t header_length = delay >= 0 ? mpg123_length(handle) : -1;
  if (mpg123_scan(handle) != MPG123_OK || mpg123_length(handle) < 0) {
    SetDecoderError(error, "libmpg123 cannot scan it: %s", mpg123_strerror(handle));
    return nullptr;
  }
  stream->frames = mpg123_length(handle);
  stream->cut_short = CutShort(*stream, header_length);
  if (mpg123_seek(handle, 0, SEEK_SET) != 0) {
    SetDecoderError(error, "libmpg123: %s", mpg123_strerror(handle));
    return nullptr;
  }
  stream->channels = channels;
  format->rate = static_cast<int>(rate);
  format->channels = channels;
  format->frames = stream->cut_short ? -1 : stream->frames;
  return stream.release();
}

long ReadFrames(DubsortAudioStream* stream, float* pcm, long frames, DubsortDecoderError* error) {
  const long long left = stream->frames - stream->position;
  if (pcm == nullptr) {
    // The scan has counted them: nothing needs decoding.
    const long count = left < frames ? static_cast<long>(left) : frames;
    if (count == 0 && stream->cut_short) {
      SetDecoderError(error, "%s", stream->cut_short);
      return -1;
    }
    stream->position += count;
    stream->decoder_behind = stream->decoder_behind || count > 0;
    return count;
  }
  mpg123_handle* handle = stream->handle.get();
  if (stream->decoder_behind) {
    if (mpg123_seek(handle, stream->position, SEEK_SET) != stream->position) {
      SetDecoderError(error, "libmpg123: %s", mpg123_strerror(handle));
      return -1;
    }
    stream->decoder_behind = false;
  }
  const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(stream->channels);
  std::size_t done = 0;
  int status = MPG123_OK;
  do {
    status = mpg123_read(handle, pcm, static_cast<std::size_t>(frames) * frame_bytes, &done);
  } while (status == MPG123_NEW_FORMAT && done == 0);
  if (status != MPG123_OK && status != MPG123_DONE && status != MPG123_NEW_FORMAT) {
    SetDecoderError(error, "libmpg123: %s", mpg123_strerror(handle));
    return -1;
  }
  const long got = static_cast<long>(done / frame_bytes);
  if (got == 0 && stream->cut_short) {
    SetDecoderError(error, "%s", stream->cut_short);
    return -1;
  }
  stream->position += got;
  return got;
}

int SeekFrame(DubsortAudioStream* stream, long long frame, DubsortDecoderError* error) {
  if (frame < 0 || frame > stream->frames) {
    SetDecoderError(error, "libmpg123 cannot seek to frame %lld of %lld", frame, stream->frames);
    return 0;
  }
  stream->position = frame;
  stream->decoder_behind = true;
  return 1;
}

// ID3 version 1 text is ISO 8859-1, padded with NULs or blanks.
void Latin1Tag(const char* field, std::size_t size, int which, DubsortTagSink sink, void* context) {
  std::size_t length = strnlen(field, size);
  while (length > 0 && field[length - 1] == ' ') --length;
  if (length == 0) return;
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xc0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  sink(context, which, text.data(), text.size());
}

void ReadTags(DubsortAudioStream* stream, DubsortTagSink sink, void* context) {
  mpg123_id3v1* v1 = nullptr;
  mpg123_id3v2* v2 = nullptr;
  if (mpg123_id3(stream->handle.get(), &v1, &v2) != MPG123_OK) return;
  // mpg123 gives version 2's texts as UTF-8, their length counting the NUL.
  const auto text = [](const mpg123_string* field) { return field && field->fill > 1 ? field : nullptr; };
  if (const mpg123_string* title = text(v2 ? v2->title : nullptr)) {
    sink(context, DUBSORT_TAG_TITLE, title->p, strnlen(title->p, title->fill));
  } else if (v1) {
    Latin1Tag(v1->title, sizeof v1->title, DUBSORT_TAG_TITLE, sink, context);
  }
  if (const mpg123_string* artist = text(v2 ? v2->artist : nullptr)) {
    sink(context, DUBSORT_TAG_ARTIST, artist->p, strnlen(artist->p, artist->fill));
  } else if (v1) {
    Latin1Tag(v1->artist, sizeof v1->artist, DUBSORT_TAG_ARTIST, sink, context);
  }
}

// A file whose tags cannot be converted is named by its name.
void Tags(DubsortAudioStream* stream, DubsortTagSink sink, void* context) {
  WithoutExceptions(0, nullptr, [&] {
    ReadTags(stream, sink, context);
    return 0;
  });
}

void Close(DubsortAudioStream* stream) { delete stream; }

}  // namespace

#define DUBSORT_STRING(x) #x
#define DUBSORT_VERSION_OF(x) DUBSORT_STRING(x)
DUBSORT_MODULE_ENTRY const DubsortDecoderModule dubsort_module = {
    {DUBSORT_DECODER_ABI, "libmpg123 API " DUBSORT_VERSION_OF(MPG123_API_VERSION)},
    [](int fd, DubsortAudioFormat* format, DubsortDecoderError* error) {
      return WithoutExceptions<DubsortAudioStream*>(nullptr, error, [&] { return Open(fd, format, error); });
    },
    ReadFrames, SeekFrame, Tags, Close};
