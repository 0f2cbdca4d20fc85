#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "acquire/audio/audio_kinds.h"
#include "program/failures.h"

namespace dubsort {

// The length and tags of one audio file.
struct AudioFile {
  std::int64_t samples = 0;   // sample frames (per channel), as a full decode gives them
  std::int64_t rate = 0;      // sample frames per second
  std::string title, artist;  // from the tags; empty when none
};

// Reads the length and tags of the audio file at `path` (opened read-only,
// regular files only, never blocking: a FIFO or device is 75 at once). The
// length is the one a full decode gives, the encoder's delay and padding
// removed where the file says how much: from the file's own header where
// that states it exactly, else from its decoder's count. Never a guess:
// refused with 75 when the file is missing or cannot be opened, 72 with the
// reason (without the file's name) when no decoder of this build reads it
// or its length cannot be known exactly (a stream that ends inside a frame
// or decodes to nothing), or the host's code for an error reading it.
Refusal ReadAudioFile(const std::string& path, AudioFile& file);

// Hundredths of `file`'s length, samples x 100 / rate rounded half to even, in integers.
std::int64_t AudioHundredths(const AudioFile& file);

}  // namespace dubsort
