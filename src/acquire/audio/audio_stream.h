#pragma once

#include <memory>
#include <string>

#include "acquire/audio/audio_kinds.h"
#include "modules/decoder_module.h"
#include "program/failures.h"

namespace dubsort {

// The decoded audio of one file, through the decoder module of its kind
// (modules/decoder_module.h): interleaved 32-bit floats, full scale -1 to 1,
// the encoder's delay and padding removed where the file says how much.
class AudioStream {
 public:
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  int rate() const { return format_.rate; }
  int channels() const { return format_.channels; }
  // The exact count of sample frames where the file states it, else -1.
  long long stated_frames() const { return format_.frames; }

  // Up to `frames` sample frames into `pcm` (`frames` x channels floats),
  // or counted and dropped with `pcm` null. Returns how many, 0 at the end,
  // -1 with `error` set (one line, without the file's name).
  long Read(float* pcm, long frames, std::string& error);

  // To sample frame `frame` from the start, exactly. False with `error`.
  bool Seek(long long frame, std::string& error);

  // Gives the stream's own tags, where its decoder reads them, to `sink`;
  // false where the decoder reads none.
  bool Tags(DubsortTagSink sink, void* context);

 private:
  friend Refusal OpenAudioStream(const AudioKind& kind, int fd, std::unique_ptr<AudioStream>& stream);
  AudioStream(const DubsortDecoderModule& module, int fd, DubsortAudioStream* stream, DubsortAudioFormat format)
      : module_(module), fd_(fd), stream_(stream), format_(format) {}

  const DubsortDecoderModule& module_;
  int fd_;  // the stream's file, closed with it
  DubsortAudioStream* stream_;
  DubsortAudioFormat format_;
};

// Opens the audio file at `path` with the decoder of its kind: the file is
// opened read-only, a regular file only, never blocking (a FIFO or device is
// 75 at once). Refused with 75 when it is missing or cannot be opened, with
// 72 and the reason when it names no kind of audio, when this build lacks
// its decoder (the reason names the library) or when the decoder cannot
// read it.
Refusal OpenAudioStream(const std::string& path, std::unique_ptr<AudioStream>& stream);

// The same file opened as OpenAudioStream opens it, for reading its bytes:
// a descriptor to close, or -1 with the refusal.
int OpenAudioFileDescriptor(const std::string& path, Refusal& refusal);

// The bytes of the file open on `fd`, for the header readers; the first
// error reading them is kept in `error` (a failure number), after which
// nothing more is read.
ReadBytesAt FileBytes(int fd, int& error);

// Opens a stream of the file open on `fd` (taken over: closed with the
// stream, or at once on a refusal) as a file of `kind`.
Refusal OpenAudioStream(const AudioKind& kind, int fd, std::unique_ptr<AudioStream>& stream);

}  // namespace dubsort
