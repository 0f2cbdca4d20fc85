// The libFLAC module: native FLAC streams. The program reads a FLAC file's
// length and tags from its metadata itself; this decodes the stream, and
// counts it where the STREAMINFO block gives no count (0, as an encoder
// writing to a pipe leaves it). The count decodes every frame and checks
// it, rather than trusting frame headers found by their sync code.

#include <FLAC/stream_decoder.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "modules/decoder_error.h"
#include "modules/decoder_module.h"

struct DubsortAudioStream {
  int fd;
  off_t at = 0;
  FLAC__StreamDecoder* decoder = nullptr;
  int rate = 0, channels = 0, bits = 0;
  long long total = 0;        // STREAMINFO's count, 0 when it gives none
  bool counting = false;      // frames are counted, not converted
  long long counted = 0;      // frames counted by the last write
  std::vector<float> pending = {};  // decoded and not yet read, interleaved
  std::size_t taken = 0;       // of `pending`, in samples
  const char* fault = nullptr;  // what the last frame's trouble was
};

namespace {

using Stream = DubsortAudioStream;

FLAC__StreamDecoderReadStatus ReadBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
  Stream& stream = *static_cast<Stream*>(data);
  for (;;) {
    const ssize_t n = pread(stream.fd, buffer, *bytes, stream.at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *bytes = 0;
      return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    stream.at += n;
    *bytes = static_cast<size_t>(n);
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
  }
}

FLAC__StreamDecoderSeekStatus SeekBytes(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
  static_cast<Stream*>(data)->at = static_cast<off_t>(offset);
  return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus TellBytes(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
  *offset = static_cast<FLAC__uint64>(static_cast<Stream*>(data)->at);
  return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

off_t FileSize(const Stream& stream) {
  struct stat info {};
  return fstat(stream.fd, &info) == 0 ? info.st_size : -1;
}

FLAC__StreamDecoderLengthStatus LengthBytes(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
  const off_t size = FileSize(*static_cast<Stream*>(data));
  if (size < 0) return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
  *length = static_cast<FLAC__uint64>(size);
  return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool AtEnd(const FLAC__StreamDecoder*, void* data) {
  const Stream& stream = *static_cast<Stream*>(data);
  return stream.at >= FileSize(stream);
}

FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                     const FLAC__int32* const channels[], void* data) {
  Stream& stream = *static_cast<Stream*>(data);
  const unsigned count = frame->header.blocksize;
  const unsigned bits = frame->header.bits_per_sample;
  // Every frame of a stream has its channels; a damaged one may say otherwise.
  if (static_cast<int>(frame->header.channels) != stream.channels || bits < 4 || bits > 32) {
    stream.fault = "a frame is damaged (its channels or sample size are not the stream's)";
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  stream.counted = count;
  if (stream.counting) return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  const double scale = 1.0 / static_cast<double>(1LL << (bits - 1));
  // Called from inside libFLAC: no exception may leave it.
  try {
    stream.pending.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(stream.channels));
  } catch (...) {
    stream.fault = "out of memory";
    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
  }
  stream.taken = 0;
  float* out = stream.pending.data();
  for (unsigned i = 0; i < count; ++i) {
    for (int c = 0; c < stream.channels; ++c) *out++ = static_cast<float>(channels[c][i] * scale);
  }
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
  if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  Stream& stream = *static_cast<Stream*>(data);
  const FLAC__StreamMetadata_StreamInfo& info = block->data.stream_info;
  stream.rate = static_cast<int>(info.sample_rate);
  stream.channels = static_cast<int>(info.channels);
  stream.bits = static_cast<int>(info.bits_per_sample);
  stream.total = static_cast<long long>(info.total_samples);
}

void Error(const FLAC__StreamDecoder* decoder, FLAC__StreamDecoderErrorStatus status, void* data) {
  Stream& stream = *static_cast<Stream*>(data);
  // Trouble with the bytes the file ends with is a frame it cuts off.
  if (AtEnd(decoder, data)) {
    stream.fault = "the stream ends inside a frame";
    return;
  }
  const char* fault = "libFLAC finds the stream damaged";
  switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
      fault = "the stream loses its frame sync";
      break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
      fault = "a frame header is damaged";
      break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH:
      fault = "a frame is damaged (its checksum does not match)";
      break;
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
      fault = "the stream uses what libFLAC cannot decode";
      break;
    default:
      break;
  }
  stream.fault = fault;
}

// Decodes the next frame into `pending` (or counts it). Returns its frames,
// 0 at the end of the stream, -1 with `error` set.
long NextFrame(Stream& stream, DubsortDecoderError* error) {
  stream.counted = 0;
  if (!FLAC__stream_decoder_process_single(stream.decoder) || stream.fault) {
    const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(stream.decoder);
    SetDecoderError(error, "%s", stream.fault ? stream.fault : FLAC__StreamDecoderStateString[state]);
    return -1;
  }
  if (stream.counted == 0 && FLAC__stream_decoder_get_state(stream.decoder) == FLAC__STREAM_DECODER_END_OF_STREAM) {
    return 0;
  }
  return static_cast<long>(stream.counted);
}

void Close(Stream* stream) {
  if (stream->decoder) FLAC__stream_decoder_delete(stream->decoder);
  delete stream;
}

Stream* Open(int fd, DubsortAudioFormat* format, DubsortDecoderError* error) {
  std::unique_ptr<Stream, decltype(&Close)> stream(new (std::nothrow) Stream{fd}, Close);
  if (stream) stream->decoder = FLAC__stream_decoder_new();
  if (!stream || !stream->decoder) {
    SetDecoderError(error, "out of memory");
    return nullptr;
  }
  // The stream's MD5 is not checked: that needs the whole decode, and a
  // damaged frame is found by the frame's own checksum.
  if (FLAC__stream_decoder_init_stream(stream->decoder, ReadBytes, SeekBytes, TellBytes, LengthBytes, AtEnd, Write,
                                       Metadata, Error, stream.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    SetDecoderError(error, "libFLAC cannot start a decoder");
    return nullptr;
  }
  if (!FLAC__stream_decoder_process_until_end_of_metadata(stream->decoder) || stream->rate <= 0 ||
      stream->channels <= 0 || stream->bits < 4 || stream->bits > 32) {
    SetDecoderError(error, "libFLAC finds no FLAC stream in it");
    return nullptr;
  }
  stream->fault = nullptr;
  format->rate = stream->rate;
  format->channels = stream->channels;
  format->frames = stream->total > 0 ? stream->total : -1;
  return stream.release();
}

// A frame holds at most this many (its block size is 16 bits).
constexpr long kLongestFrame = 65535;

// Takes up to `frames` of what is decoded, into `pcm` unless it is null.
long TakePending(Stream& stream, float* pcm, long frames) {
  const auto width = static_cast<std::size_t>(stream.channels);
  const std::size_t left = (stream.pending.size() - stream.taken) / width;
  const std::size_t count = left < static_cast<std::size_t>(frames) ? left : static_cast<std::size_t>(frames);
  if (pcm != nullptr) std::copy_n(stream.pending.data() + stream.taken, count * width, pcm);
  stream.taken += count * width;
  return static_cast<long>(count);
}

long ReadFrames(Stream* stream, float* pcm, long frames, DubsortDecoderError* error) {
  if (stream->taken >= stream->pending.size()) {
    // Counted whole, where the frame cannot be more than was asked for.
    stream->counting = pcm == nullptr && frames >= kLongestFrame;
    const long decoded = NextFrame(*stream, error);
    if (stream->counting || decoded <= 0) {
      stream->counting = false;
      return decoded;
    }
  }
  return TakePending(*stream, pcm, frames);
}

int SeekFrame(Stream* stream, long long frame, DubsortDecoderError* error) {
  stream->pending.clear();
  stream->taken = 0;
  stream->fault = nullptr;
  if (FLAC__stream_decoder_seek_absolute(stream->decoder, static_cast<FLAC__uint64>(frame))) return 1;
  // Without a count libFLAC cannot search the stream: decode up to the frame.
  if (!FLAC__stream_decoder_flush(stream->decoder) || !FLAC__stream_decoder_reset(stream->decoder) ||
      !FLAC__stream_decoder_process_until_end_of_metadata(stream->decoder)) {
    SetDecoderError(error, "libFLAC cannot go back to the start of the stream");
    return 0;
  }
  for (long long left = frame; left > 0;) {
    const long skipped = ReadFrames(stream, nullptr, left < kLongestFrame ? static_cast<long>(left) : kLongestFrame,
                                    error);
    if (skipped <= 0) {
      if (skipped == 0) SetDecoderError(error, "the stream ends before frame %lld", frame);
      return 0;
    }
    left -= skipped;
  }
  return 1;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortDecoderModule dubsort_module = {
    {DUBSORT_DECODER_ABI, "libFLAC"}, Open, ReadFrames, SeekFrame, nullptr, Close};
