// The libebur128 module: the loudness and true peak of each recorded track.

#include "modules/ebur128/ebur128_module.h"

#include <ebur128.h>

#include <algorithm>
#include <new>

// Keeps one libebur128 state behind an opaque pointer and offers the program four functions on it
// through a table. Create fixes the channel count and the rate, Add feeds frames into the state,
// and Result reads both figures from whatever has been added so far. Destroy frees the state
// together with its wrapper.
struct DubsortLoudness {
  ebur128_state* state;
};

namespace {

#define DUBSORT_TEXT(x) #x
// Passes its arguments on already expanded, so that # quotes the version numbers and not the
// macros' names.
#define DUBSORT_VERSION_TEXT(major, minor, patch) DUBSORT_TEXT(major) "." DUBSORT_TEXT(minor) "." DUBSORT_TEXT(patch)

DubsortLoudness* Create(unsigned channels, unsigned long rate) {
  ebur128_state* state = ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  if (!state) return nullptr;
  // Two channels are left and right, as the library takes them by default.
  auto* measure = new (std::nothrow) DubsortLoudness{state};
  if (!measure) ebur128_destroy(&state);
  return measure;
}

int Add(DubsortLoudness* measure, const float* frames, size_t count) {
  return ebur128_add_frames_float(measure->state, frames, count) == EBUR128_SUCCESS;
}

int Result(DubsortLoudness* measure, double* loudness, double* true_peak) {
  if (ebur128_loudness_global(measure->state, loudness) != EBUR128_SUCCESS) return 0;
  // A peak is a magnitude, so 0 is the floor: channels at 0.5 and 0.8 give 0.8.
  double highest = 0;
  for (unsigned channel = 0; channel < measure->state->channels; ++channel) {
    double peak = 0;
    if (ebur128_true_peak(measure->state, channel, &peak) != EBUR128_SUCCESS) return 0;
    highest = std::max(highest, peak);
  }
  *true_peak = highest;
  return 1;
}

void Destroy(DubsortLoudness* measure) {
  ebur128_destroy(&measure->state);
  delete measure;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortEbur128Module dubsort_module = {
    {DUBSORT_EBUR128_ABI, DUBSORT_VERSION_TEXT(EBUR128_VERSION_MAJOR, EBUR128_VERSION_MINOR, EBUR128_VERSION_PATCH)},
    Create, Add, Result, Destroy};
