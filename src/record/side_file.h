#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "program/output_file.h"

namespace dubsort {

enum class RecordFormat { kFlac, kWav };

// Bits in a sample of a side recording.
inline constexpr int kSideBits = 24;

// "side-1.flac" or "side-2.wav": side `side` (1 or 2) in `format`.
std::string SideFileName(int side, RecordFormat format);

// Why this build cannot write `format`, naming the library it lacks; empty
// when it can.
std::string SideFormatUnavailable(RecordFormat format);

// One side's audio file as it is written into `file`: 44.1 kHz stereo of
// 24-bit samples, `frames` frames exactly, stated in its header before
// the first sample.
class SideEncoder {
 public:
  virtual ~SideEncoder() = default;
  // Appends `frames` frames of interleaved samples, each within 24 bits.
  // False when it cannot: with `error` from the encoder, or with `error`
  // empty when the file failed (its Commit says why).
  virtual bool Write(const std::int32_t* samples, long frames, std::string& error) = 0;
  // Ends the stream, the same way.
  virtual bool Finish(std::string& error) = 0;
};

// The encoder of `format` into `file`; nothing, with `error`, when the
// format cannot hold `frames` frames or its library cannot be had.
std::unique_ptr<SideEncoder> OpenSideEncoder(RecordFormat format, std::int64_t frames, OutputFile& file,
                                             std::string& error);

}  // namespace dubsort
