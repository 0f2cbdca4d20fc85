#pragma once

// The resampler module: libsoxr at its very high quality, turning a stream
// of interleaved 32-bit floats from one sample rate to another, for the
// side recordings. The output is aligned with the input: its first frame is
// the input's first instant, with the filter's delay taken off.

#include "modules/module_abi.h"

#define DUBSORT_SOXR_ABI 1

struct DubsortResampler;  // the module's own

struct DubsortSoxrModule {
  struct DubsortModuleHeader header;
  // A resampler of `channels` interleaved channels from `in_rate` to
  // `out_rate` frames a second; NULL, with `error` (static text), when it
  // cannot be made.
  struct DubsortResampler* (*create)(double in_rate, double out_rate, unsigned channels, const char** error);
  // Takes frames of `in` (`frames` at most: `*used` says how many) and
  // gives up to `capacity` frames into `out`; returns how many, or -1 with
  // `error`. `in` NULL marks the end of the input: the frames still held
  // come out, over as many calls as they need, then 0.
  long (*process)(struct DubsortResampler* resampler, const float* in, long frames, long* used, float* out,
                  long capacity, const char** error);
  void (*destroy)(struct DubsortResampler* resampler);
};
