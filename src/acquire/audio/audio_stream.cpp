#include "acquire/audio/audio_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "acquire/places/host_errors.h"

namespace dubsort {

AudioStream::~AudioStream() {
  module_.close(stream_);
  close(fd_);
}

long AudioStream::Read(float* pcm, long frames, std::string& error) {
  DubsortDecoderError failure{};
  const long got = module_.read(stream_, pcm, frames, &failure);
  if (got < 0) error = failure.text;
  return got;
}

bool AudioStream::Seek(long long frame, std::string& error) {
  DubsortDecoderError failure{};
  if (module_.seek(stream_, frame, &failure)) return true;
  error = failure.text;
  return false;
}

bool AudioStream::Tags(DubsortTagSink sink, void* context) {
  if (!module_.tags) return false;
  module_.tags(stream_, sink, context);
  return true;
}

ReadBytesAt FileBytes(int fd, int& error) {
  return [fd, &error](std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count && error == 0) {
      const ssize_t n = pread(fd, bytes.data() + got, count - got, offset + static_cast<std::int64_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = CodeForHostError(errno);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  };
}

int OpenAudioFileDescriptor(const std::string& path, Refusal& refusal) {
  refusal = Refuse(kFileAccess);
  // A NUL would cut the path short and name another file.
  if (path.find('\0') != std::string::npos) return -1;
  // Look before opening: opening a FIFO waits for a writer, and opening a
  // device can act on it (a tape rewinds). Only a regular file is audio.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  // O_NONBLOCK still, in case the entry was swapped for a FIFO since the look.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowIfMachineFailure(errno);
  if (fd < 0) return -1;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  // Reads that follow may block as on any regular file, never wait for a writer.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  refusal = {};
  return fd;
}

Refusal OpenAudioStream(const AudioKind& kind, int fd, std::unique_ptr<AudioStream>& stream) {
  std::string reason;
  const auto* module = LoadModuleTable<DubsortDecoderModule>(*kind.decoder, reason);
  if (!module) {
    close(fd);
    return Refuse(kUnknownMedium, reason);
  }
  DubsortAudioFormat format{};
  DubsortDecoderError error{};
  DubsortAudioStream* opened = module->open(fd, &format, &error);
  if (!opened) {
    close(fd);
    return Refuse(kUnknownMedium, error.text);
  }
  stream.reset(new AudioStream(*module, fd, opened, format));
  if (format.rate <= 0 || format.channels <= 0) {
    stream.reset();
    return Refuse(kUnknownMedium, std::string(kind.decoder->library) + " finds no sample rate in it");
  }
  return {};
}

Refusal OpenAudioStream(const std::string& path, std::unique_ptr<AudioStream>& stream) {
  Refusal refusal;
  const int fd = OpenAudioFileDescriptor(path, refusal);
  if (fd < 0) return refusal;
  const AudioKind* kind = AudioKindOf(path);
  if (!kind) {
    close(fd);
    return Refuse(kUnknownMedium, "no decoder knows files named so");
  }
  return OpenAudioStream(*kind, fd, stream);
}

}  // namespace dubsort
