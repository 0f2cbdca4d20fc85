// The libsoxr module: the resampler of the side recordings.

#include "modules/soxr/soxr_module.h"

#include <soxr.h>

#include <new>

struct DubsortResampler {
  soxr_t soxr;
};

namespace {

// Gives nullptr with `*error` set on failure, and otherwise a resampler the caller must hand to
// Destroy. Samples go in and out as interleaved floats.
DubsortResampler* Create(double in_rate, double out_rate, unsigned channels, const char** error) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  // One thread: the program is one, and a side is resampled a track at a time.
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t failed = nullptr;
  soxr_t soxr = soxr_create(in_rate, out_rate, channels, &failed, &io, &quality, &runtime);
  if (!soxr) {
    *error = failed ? failed : "libsoxr cannot resample at these rates";
    return nullptr;
  }
  // The non-throwing new keeps an exception from crossing the C table. Until it succeeds nothing
  // owns `soxr`, so the failure branch deletes it and falls through to return the null pointer.
  auto* resampler = new (std::nothrow) DubsortResampler{soxr};
  if (!resampler) {
    soxr_delete(soxr);
    *error = "out of memory";
  }
  return resampler;
}

// Counts are in frames, not samples: 100 stereo frames are 200 floats. A null `in` tells libsoxr
// the input has ended and drains what it still holds; `*used` is then 0. A result of 0 is no
// failure, -1 is.
long Process(DubsortResampler* resampler, const float* in, long frames, long* used, float* out, long capacity,
             const char** error) {
  size_t taken = 0, given = 0;
  const soxr_error_t failed =
      soxr_process(resampler->soxr, in, in ? static_cast<size_t>(frames) : 0, in ? &taken : nullptr, out,
                   static_cast<size_t>(capacity), &given);
  if (failed) {
    *error = failed;
    return -1;
  }
  if (used) *used = static_cast<long>(taken);
  return static_cast<long>(given);
}

void Destroy(DubsortResampler* resampler) {
  soxr_delete(resampler->soxr);
  delete resampler;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortSoxrModule dubsort_module = {
    {DUBSORT_SOXR_ABI, SOXR_THIS_VERSION_STR}, Create, Process, Destroy};
