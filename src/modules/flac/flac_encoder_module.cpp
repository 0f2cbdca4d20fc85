// The libFLAC encoder module: the side recordings as FLAC.

#include "modules/flac/flac_encoder_module.h"

#include <FLAC/stream_encoder.h>

#include <new>

// Ties a libFLAC stream encoder to the caller's write callback, so that samples go in as integers
// and FLAC bytes come out through `write`. Open configures the encoder and starts the stream,
// Encode feeds it, Finish flushes it and Close frees it. The library calls Written during these
// steps with this struct as its data, so the struct has to live as long as the encoder.
struct DubsortFlacEncoder {
  FLAC__StreamEncoder* encoder;
  DubsortEncodedWrite write;
  void* closure;
};

namespace {

// Fixed predictors with adaptive mid-side stereo: a side is encoded in about
// half the time of the default level 5, and its file is some 5 % larger,
// which matters less for a file made to be played into a tape deck.
constexpr unsigned kCompressionLevel = 1;

FLAC__StreamEncoderWriteStatus Written(const FLAC__StreamEncoder*, const FLAC__byte bytes[], size_t length, uint32_t,
                                       uint32_t, void* data) {
  const auto& encoder = *static_cast<DubsortFlacEncoder*>(data);
  return encoder.write(encoder.closure, bytes, length) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                       : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

// The text comes from the library's static table, so it stays valid after the encoder is deleted.
const char* StateText(const DubsortFlacEncoder* encoder) {
  return FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder->encoder)];
}

void Close(DubsortFlacEncoder* encoder) {
  FLAC__stream_encoder_delete(encoder->encoder);
  delete encoder;
}

DubsortFlacEncoder* Open(unsigned rate, unsigned channels, unsigned bits, unsigned long long frames,
                         DubsortEncodedWrite write, void* closure, const char** error) {
  FLAC__StreamEncoder* flac = FLAC__stream_encoder_new();
  // Made before the stream starts, because starting it already writes the header through Written,
  // which needs `write` and `closure`.
  auto* encoder = flac ? new (std::nothrow) DubsortFlacEncoder{flac, write, closure} : nullptr;
  if (!encoder) {
    if (flac) FLAC__stream_encoder_delete(flac);
    *error = "out of memory";
    return nullptr;
  }
  // libFLAC takes settings only before the stream is initialized, and its setters refuse only
  // afterwards; hence the status that stands for a refusal below.
  const bool set = FLAC__stream_encoder_set_channels(flac, channels) &&
                   FLAC__stream_encoder_set_bits_per_sample(flac, bits) &&
                   FLAC__stream_encoder_set_sample_rate(flac, rate) &&
                   FLAC__stream_encoder_set_compression_level(flac, kCompressionLevel) &&
                   FLAC__stream_encoder_set_total_samples_estimate(flac, frames) &&
                   FLAC__stream_encoder_set_streamable_subset(flac, true);
  const FLAC__StreamEncoderInitStatus status =
      set ? FLAC__stream_encoder_init_stream(flac, Written, nullptr, nullptr, nullptr, encoder)
          : FLAC__STREAM_ENCODER_INIT_STATUS_ALREADY_INITIALIZED;
  // An encoder error has its detail in the encoder's state, so the text is fetched before Close
  // frees it.
  if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    *error = status == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR ? StateText(encoder)
                                                                       : FLAC__StreamEncoderInitStatusString[status];
    Close(encoder);
    return nullptr;
  }
  return encoder;
}

// `frames` counts samples per channel. The library gathers them into blocks, so a call can succeed
// without writing anything; a last, partly filled block comes out in Finish.
int Encode(DubsortFlacEncoder* encoder, const int* samples, unsigned frames, const char** error) {
  if (FLAC__stream_encoder_process_interleaved(encoder->encoder, samples, frames)) return 1;
  *error = StateText(encoder);
  return 0;
}

int Finish(DubsortFlacEncoder* encoder, const char** error) {
  if (FLAC__stream_encoder_finish(encoder->encoder)) return 1;
  *error = StateText(encoder);
  return 0;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortFlacEncoderModule dubsort_module = {
    {DUBSORT_FLAC_ENCODER_ABI, "libFLAC"}, Open, Encode, Finish, Close};
