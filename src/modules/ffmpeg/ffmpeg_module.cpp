// The FFmpeg module (libavformat, libavcodec, libavutil): MP4 and M4A (AAC,
// ALAC), raw ADTS AAC, WavPack, APE, WMA, FLAC in Ogg, and whatever else
// FFmpeg reads that a file named so turns out to hold.
//
// FFmpeg applies what a container says of the encoder's delay (an MP4 edit
// list, priming) as players do: the first samples are marked to be skipped.
// The count is the container's where its timestamps count samples exactly
// (the time base is a whole fraction of a sample for every packet): the sum
// of the packets' durations, less the samples they mark to be skipped. That
// needs no decoding. Elsewhere (ASF counts in milliseconds) only decoding
// every packet tells, and the stream's count is left to a full read.
// Reading trims the last frame to the end the packets give, so that what is
// read adds up to the count: an AAC encoder pads the last frame, and the
// edit list cuts the padding off.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string>

#include "modules/decoder_error.h"
#include "modules/decoder_module.h"

namespace {

constexpr int kIoBufferBytes = 1 << 16;

struct Demuxer {
  int fd = -1;
  int64_t at = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  int index = -1;  // of the audio stream
  const AVCodec* codec = nullptr;

  Demuxer() = default;
  Demuxer(const Demuxer&) = delete;
  Demuxer& operator=(const Demuxer&) = delete;
  ~Demuxer() {
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
  AVStream* stream() const { return format->streams[index]; }
};

int ReadBytes(void* data, uint8_t* buffer, int count) {
  Demuxer& demuxer = *static_cast<Demuxer*>(data);
  for (;;) {
    const ssize_t n = pread(demuxer.fd, buffer, static_cast<std::size_t>(count), demuxer.at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    demuxer.at += n;
    return static_cast<int>(n);
  }
}

int64_t SeekBytes(void* data, int64_t offset, int whence) {
  Demuxer& demuxer = *static_cast<Demuxer*>(data);
  struct stat info {};
  const bool sized = fstat(demuxer.fd, &info) == 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return sized ? info.st_size : -1;
    case SEEK_SET:
      break;
    case SEEK_CUR:
      offset += demuxer.at;
      break;
    case SEEK_END:
      if (!sized) return -1;
      offset += info.st_size;
      break;
    default:
      return -1;
  }
  if (offset < 0) return -1;
  demuxer.at = offset;
  return offset;
}

std::string FfmpegError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Opens the container from the descriptor's start and finds its audio.
std::unique_ptr<Demuxer> OpenDemuxer(int fd, DubsortDecoderError* error) {
  auto demuxer = std::make_unique<Demuxer>();
  demuxer->fd = fd;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer) demuxer->io = avio_alloc_context(buffer, kIoBufferBytes, 0, demuxer.get(), ReadBytes, nullptr, SeekBytes);
  if (!demuxer->io) av_free(buffer);
  demuxer->format = avformat_alloc_context();
  if (!demuxer->io || !demuxer->format) {
    SetDecoderError(error, "out of memory");
    return nullptr;
  }
  demuxer->format->pb = demuxer->io;
  if (const int code = avformat_open_input(&demuxer->format, nullptr, nullptr, nullptr); code < 0) {
    SetDecoderError(error, "FFmpeg cannot read it: %s", FfmpegError(code).c_str());
    return nullptr;
  }
  // Containers whose header says what the stream is need no probing, which
  // decodes the first seconds.
  const auto described = [&] {
    for (unsigned i = 0; i < demuxer->format->nb_streams; ++i) {
      const AVCodecParameters& p = *demuxer->format->streams[i]->codecpar;
      if (p.codec_type == AVMEDIA_TYPE_AUDIO && (p.sample_rate <= 0 || p.ch_layout.nb_channels <= 0)) return false;
    }
    return demuxer->format->nb_streams > 0;
  };
  if (!described() && avformat_find_stream_info(demuxer->format, nullptr) < 0) {
    SetDecoderError(error, "FFmpeg finds no stream it can read in it");
    return nullptr;
  }
  demuxer->index = av_find_best_stream(demuxer->format, AVMEDIA_TYPE_AUDIO, -1, -1, &demuxer->codec, 0);
  if (demuxer->index < 0 || !demuxer->codec) {
    SetDecoderError(error, demuxer->index == AVERROR_DECODER_NOT_FOUND ? "FFmpeg has no decoder for its audio"
                                                                       : "FFmpeg finds no audio in it");
    return nullptr;
  }
  const AVCodecParameters& p = *demuxer->stream()->codecpar;
  if (p.sample_rate <= 0 || p.ch_layout.nb_channels <= 0) {
    SetDecoderError(error, "FFmpeg finds no sample rate in it");
    return nullptr;
  }
  // Only the audio stream's packets are wanted.
  for (unsigned i = 0; i < demuxer->format->nb_streams; ++i) {
    if (static_cast<int>(i) != demuxer->index) demuxer->format->streams[i]->discard = AVDISCARD_ALL;
  }
  return demuxer;
}

// `ticks` of the stream's time base in samples at `rate`, when exact.
bool ExactSamples(int64_t ticks, AVRational base, int rate, int64_t& samples) {
  int64_t scaled = 0;
  if (ticks < 0 || base.num <= 0 || base.den <= 0 || __builtin_mul_overflow(ticks, int64_t{base.num} * rate, &scaled) ||
      scaled % base.den != 0) {
    return false;
  }
  samples = scaled / base.den;
  return true;
}

// The samples a packet marks to be skipped at its start and its end.
int64_t SkippedSamples(const AVPacket& packet) {
  std::size_t size = 0;
  const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
  if (!skip || size < 8) return 0;
  const auto le32 = [skip](int at) {
    return static_cast<int64_t>(skip[at] | skip[at + 1] << 8 | skip[at + 2] << 16 | static_cast<uint32_t>(skip[at + 3]) << 24);
  };
  return le32(0) + le32(4);
}

struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};

// The exact count from the packets, or -1 where they cannot give it.
int64_t CountFromPackets(Demuxer& demuxer, AVPacket& packet) {
  const AVStream& stream = *demuxer.stream();
  const int rate = stream.codecpar->sample_rate;
  int64_t total = 0;
  for (;;) {
    const int code = av_read_frame(demuxer.format, &packet);
    if (code == AVERROR_EOF) break;
    if (code < 0) return -1;
    int64_t samples = 0;
    const bool exact = packet.stream_index != demuxer.index ||
                       (packet.duration > 0 && ExactSamples(packet.duration, stream.time_base, rate, samples));
    if (packet.stream_index == demuxer.index) total += samples - SkippedSamples(packet);
    av_packet_unref(&packet);
    if (!exact) return -1;
  }
  return total >= 0 ? total : -1;
}

}  // namespace

struct DubsortAudioStream {
  int fd = -1;
  std::unique_ptr<Demuxer> demuxer;
  std::unique_ptr<AVCodecContext, CodecDeleter> codec;
  std::unique_ptr<AVPacket, PacketDeleter> packet;
  std::unique_ptr<AVFrame, FrameDeleter> frame;
  int rate = 0, channels = 0;
  bool exact = false;          // timestamps count samples (see ExactSamples)
  bool flushed = false;        // the decoder has been told the stream ended
  int64_t end = INT64_MIN;     // the packets' end so far, in samples, when exact
  int frame_taken = 0;         // of `frame`'s samples
  int frame_length = 0;        // of `frame`'s samples, after the trim
  long long position = 0;      // the next frame read gives
};

namespace {

using Stream = DubsortAudioStream;

// A new demuxer and decoder at the start of the stream.
bool Restart(Stream& stream, DubsortDecoderError* error) {
  stream.codec.reset();
  stream.demuxer = OpenDemuxer(stream.fd, error);
  if (!stream.demuxer) return false;
  stream.codec.reset(avcodec_alloc_context3(stream.demuxer->codec));
  if (!stream.codec) {
    SetDecoderError(error, "out of memory");
    return false;
  }
  // One thread: a track is decoded while nothing else is. The packets'
  // time base, so that the samples the decoder skips move the frames' times.
  stream.codec->thread_count = 1;
  stream.codec->pkt_timebase = stream.demuxer->stream()->time_base;
  if (avcodec_parameters_to_context(stream.codec.get(), stream.demuxer->stream()->codecpar) < 0 ||
      avcodec_open2(stream.codec.get(), stream.demuxer->codec, nullptr) < 0) {
    SetDecoderError(error, "FFmpeg cannot start its %s decoder", stream.demuxer->codec->name);
    return false;
  }
  stream.flushed = false;
  stream.end = INT64_MIN;
  stream.frame_taken = stream.frame_length = 0;
  stream.position = 0;
  return true;
}

// Converts samples [from, from + count) of the frame to interleaved floats.
bool Convert(const AVFrame& frame, int channels, int from, int count, float* out) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  for (int i = from; i < from + count; ++i) {
    for (int c = 0; c < channels; ++c) {
      const uint8_t* plane = frame.extended_data[planar ? c : 0];
      const int at = planar ? i : i * channels + c;
      double value = 0;
      switch (packed) {
        case AV_SAMPLE_FMT_U8: value = (plane[at] - 128) / 128.0; break;
        case AV_SAMPLE_FMT_S16: value = reinterpret_cast<const int16_t*>(plane)[at] / 32768.0; break;
        case AV_SAMPLE_FMT_S32: value = reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0; break;
        case AV_SAMPLE_FMT_S64: value = static_cast<double>(reinterpret_cast<const int64_t*>(plane)[at]) / 9223372036854775808.0; break;
        case AV_SAMPLE_FMT_FLT: value = reinterpret_cast<const float*>(plane)[at]; break;
        case AV_SAMPLE_FMT_DBL: value = reinterpret_cast<const double*>(plane)[at]; break;
        default: return false;
      }
      *out++ = static_cast<float>(value);
    }
  }
  return true;
}

// Decodes the next frame into `stream.frame`. Returns 1, 0 at the end, -1.
int NextFrame(Stream& stream, DubsortDecoderError* error) {
  AVCodecContext* codec = stream.codec.get();
  for (;;) {
    const int received = avcodec_receive_frame(codec, stream.frame.get());
    if (received == 0) break;
    if (received == AVERROR_EOF) return 0;
    if (received != AVERROR(EAGAIN)) {
      SetDecoderError(error, "FFmpeg cannot decode it: %s", FfmpegError(received).c_str());
      return -1;
    }
    AVPacket* packet = stream.packet.get();
    const int read = stream.flushed ? AVERROR_EOF : av_read_frame(stream.demuxer->format, packet);
    if (read == AVERROR_EOF) {
      stream.flushed = true;
      avcodec_send_packet(codec, nullptr);
      continue;
    }
    if (read < 0) {
      SetDecoderError(error, "FFmpeg cannot read it: %s", FfmpegError(read).c_str());
      return -1;
    }
    if (packet->stream_index == stream.demuxer->index) {
      int64_t start = 0, length = 0;
      const AVRational base = stream.demuxer->stream()->time_base;
      if (stream.exact && packet->pts != AV_NOPTS_VALUE && ExactSamples(packet->pts, base, stream.rate, start) &&
          ExactSamples(packet->duration, base, stream.rate, length) && start + length > stream.end) {
        stream.end = start + length;
      }
      const int sent = avcodec_send_packet(codec, packet);
      if (sent < 0 && sent != AVERROR_INVALIDDATA) {
        av_packet_unref(packet);
        SetDecoderError(error, "FFmpeg cannot decode it: %s", FfmpegError(sent).c_str());
        return -1;
      }
    }
    av_packet_unref(packet);
  }
  // The frame's samples past the packets' end are the encoder's padding.
  const AVFrame& frame = *stream.frame;
  int keep = frame.nb_samples;
  int64_t start = 0;
  if (stream.exact && stream.end != INT64_MIN && frame.pts != AV_NOPTS_VALUE &&
      ExactSamples(frame.pts, stream.demuxer->stream()->time_base, stream.rate, start) && start + keep > stream.end) {
    keep = static_cast<int>(stream.end > start ? stream.end - start : 0);
  }
  stream.frame_taken = 0;
  stream.frame_length = keep;
  return 1;
}

void Close(Stream* stream) { delete stream; }

Stream* Open(int fd, DubsortAudioFormat* format, DubsortDecoderError* error) {
  // FFmpeg's messages would go to standard error; its return codes say enough.
  av_log_set_level(AV_LOG_QUIET);
  std::unique_ptr<Stream> stream(new (std::nothrow) Stream);
  if (!stream) {
    SetDecoderError(error, "out of memory");
    return nullptr;
  }
  stream->fd = fd;
  stream->packet.reset(av_packet_alloc());
  stream->frame.reset(av_frame_alloc());
  if (!stream->packet || !stream->frame) {
    SetDecoderError(error, "out of memory");
    return nullptr;
  }
  if (!Restart(*stream, error)) return nullptr;
  const AVStream& audio = *stream->demuxer->stream();
  stream->rate = audio.codecpar->sample_rate;
  stream->channels = audio.codecpar->ch_layout.nb_channels;
  const int64_t count = CountFromPackets(*stream->demuxer, *stream->packet);
  stream->exact = count >= 0;
  // The count read every packet: start again for whatever is read next.
  if (!Restart(*stream, error)) return nullptr;
  format->rate = stream->rate;
  format->channels = stream->channels;
  format->frames = count;
  return stream.release();
}

long ReadFrames(Stream* stream, float* pcm, long frames, DubsortDecoderError* error) {
  long done = 0;
  while (done < frames) {
    if (stream->frame_taken >= stream->frame_length) {
      const int next = NextFrame(*stream, error);
      if (next < 0) return -1;
      if (next == 0) break;
      continue;
    }
    const int count = static_cast<int>(std::min<long>(frames - done, stream->frame_length - stream->frame_taken));
    if (pcm && !Convert(*stream->frame, stream->channels, stream->frame_taken, count,
                        pcm + static_cast<std::size_t>(done) * static_cast<std::size_t>(stream->channels))) {
      SetDecoderError(error, "FFmpeg decodes it to samples of an unknown kind");
      return -1;
    }
    stream->frame_taken += count;
    done += count;
  }
  stream->position += done;
  return done;
}

// Exact everywhere: from the start, decoding up to the frame.
int SeekFrame(Stream* stream, long long frame, DubsortDecoderError* error) {
  if (frame < stream->position && !Restart(*stream, error)) return 0;
  while (stream->position < frame) {
    const long step = static_cast<long>(std::min<long long>(frame - stream->position, 1 << 16));
    const long skipped = ReadFrames(stream, nullptr, step, error);
    if (skipped < 0) return 0;
    if (skipped == 0) {
      SetDecoderError(error, "the stream ends before frame %lld", frame);
      return 0;
    }
  }
  return 1;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortDecoderModule dubsort_module = {
    {DUBSORT_DECODER_ABI, LIBAVFORMAT_IDENT " " LIBAVCODEC_IDENT},
    [](int fd, DubsortAudioFormat* format, DubsortDecoderError* error) {
      return WithoutExceptions<Stream*>(nullptr, error, [&] { return Open(fd, format, error); });
    },
    [](Stream* stream, float* pcm, long frames, DubsortDecoderError* error) {
      return WithoutExceptions(-1L, error, [&] { return ReadFrames(stream, pcm, frames, error); });
    },
    [](Stream* stream, long long frame, DubsortDecoderError* error) {
      return WithoutExceptions(0, error, [&] { return SeekFrame(stream, frame, error); });
    },
    nullptr, Close};
