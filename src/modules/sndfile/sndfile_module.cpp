// The libsndfile module: WAV, AIFF, FLAC, Ogg Vorbis and Opus, and the
// rarer kinds of those containers that the program's own header readers
// leave to it (compressed WAV and AIFC, RF64, Wave64).
//
// libsndfile is given the file through its virtual I/O, reading with pread
// at a position of the stream's own, rather than the descriptor: sf_open_fd
// in libsndfile 1.2 closes the descriptor when it fails, even when told not
// to, which left every later reader of the same file a closed descriptor.
// This way the descriptor is never libsndfile's to close, and its position
// is nobody's.

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "modules/decoder_error.h"
#include "modules/decoder_module.h"

namespace {

struct File {
  int fd;
  sf_count_t at = 0;
};

sf_count_t FileLength(void* data) {
  struct stat info {};
  return fstat(static_cast<File*>(data)->fd, &info) == 0 ? info.st_size : -1;
}

sf_count_t FileSeek(sf_count_t offset, int whence, void* data) {
  File& file = *static_cast<File*>(data);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = file.at;
  if (whence == SEEK_END) base = FileLength(data);
  if (base < 0 || base + offset < 0) return -1;
  file.at = base + offset;
  return file.at;
}

sf_count_t FileRead(void* buffer, sf_count_t count, void* data) {
  File& file = *static_cast<File*>(data);
  sf_count_t got = 0;
  while (got < count) {
    const ssize_t n = pread(file.fd, static_cast<char*>(buffer) + got, static_cast<std::size_t>(count - got), file.at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
    file.at += n;
  }
  return got;
}

sf_count_t FileWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t FileTell(void* data) { return static_cast<File*>(data)->at; }

}  // namespace

struct DubsortAudioStream {
  File file;
  SF_VIRTUAL_IO io = {FileLength, FileSeek, FileRead, FileWrite, FileTell};
  SNDFILE* sound = nullptr;
  int channels = 0;
  std::vector<float> scratch = {};  // where counted frames are dropped
};

namespace {

DubsortAudioStream* Open(int fd, DubsortAudioFormat* format, DubsortDecoderError* error) {
  std::unique_ptr<DubsortAudioStream> stream(new (std::nothrow) DubsortAudioStream{{fd}});
  if (!stream) {
    SetDecoderError(error, "out of memory");
    return nullptr;
  }
  SF_INFO info{};
  stream->sound = sf_open_virtual(&stream->io, SFM_READ, &info, &stream->file);
  if (stream->sound == nullptr) {
    SetDecoderError(error, "libsndfile: %s", sf_strerror(nullptr));
    return nullptr;
  }
  if (info.samplerate <= 0 || info.channels <= 0) {
    sf_close(stream->sound);
    SetDecoderError(error, "libsndfile finds no sample rate in it");
    return nullptr;
  }
  stream->channels = info.channels;
  format->rate = info.samplerate;
  format->channels = info.channels;
  // libsndfile says SF_COUNT_MAX where the header gives no count.
  format->frames = info.frames >= 0 && info.frames != SF_COUNT_MAX ? info.frames : -1;
  return stream.release();
}

long ReadFrames(DubsortAudioStream* stream, float* pcm, long frames, DubsortDecoderError* error) {
  if (pcm == nullptr) {
    constexpr long kPiece = 4096;
    if (frames > kPiece) frames = kPiece;
    stream->scratch.resize(static_cast<std::size_t>(kPiece) * static_cast<std::size_t>(stream->channels));
    pcm = stream->scratch.data();
  }
  const sf_count_t got = sf_readf_float(stream->sound, pcm, frames);
  if (got == 0 && sf_error(stream->sound) != SF_ERR_NO_ERROR) {
    SetDecoderError(error, "libsndfile: %s", sf_strerror(stream->sound));
    return -1;
  }
  return static_cast<long>(got);
}

int SeekFrame(DubsortAudioStream* stream, long long frame, DubsortDecoderError* error) {
  if (sf_seek(stream->sound, frame, SEEK_SET) != frame) {
    SetDecoderError(error, "libsndfile cannot seek to frame %lld: %s", frame, sf_strerror(stream->sound));
    return 0;
  }
  return 1;
}

void Close(DubsortAudioStream* stream) {
  sf_close(stream->sound);
  delete stream;
}

long Read(DubsortAudioStream* stream, float* pcm, long frames, DubsortDecoderError* error) {
  return WithoutExceptions(-1L, error, [&] { return ReadFrames(stream, pcm, frames, error); });
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortDecoderModule dubsort_module = {
    {DUBSORT_DECODER_ABI, "libsndfile"}, Open, Read, SeekFrame, nullptr, Close};
