#pragma once

// The loudness module: libebur128's measure of a stream of interleaved
// 32-bit floats, its integrated loudness (EBU R128, gated) and its true
// peak (ITU-R BS.1770, over-sampled), for the even loudness of the side
// recordings.

#include <stddef.h>

#include "modules/module_abi.h"

#define DUBSORT_EBUR128_ABI 1

struct DubsortLoudness;  // the module's own

struct DubsortEbur128Module {
  struct DubsortModuleHeader header;
  // A measure of `channels` channels (left and right, in that order, for
  // two) at `rate` frames a second; NULL when it cannot be made.
  struct DubsortLoudness* (*create)(unsigned channels, unsigned long rate);
  // Adds `count` frames; 1, or 0 when it cannot.
  int (*add)(struct DubsortLoudness* measure, const float* frames, size_t count);
  // What was added: its integrated loudness in LUFS (-HUGE_VAL for silence,
  // or anything quieter than the absolute gate) and its true peak, the
  // highest of any channel's, as a ratio to full scale. 1, or 0.
  int (*result)(struct DubsortLoudness* measure, double* loudness, double* true_peak);
  void (*destroy)(struct DubsortLoudness* measure);
};
