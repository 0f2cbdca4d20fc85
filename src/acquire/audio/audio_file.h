#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dubsort {

// The length and tags of one audio file.
struct AudioFile {
  std::int64_t samples = 0;   // sample frames (per channel); milliseconds when only they are known
  std::int64_t rate = 0;      // samples per second; 1000 when `samples` counts milliseconds
  std::string title, artist;  // from the tags; empty when none
};

// Whether `name` has the extension of an audio file this build may read.
bool HasAudioExtension(std::string_view name);

// Reads the length and tags of the audio file at `path` (opened read-only, regular files only,
// never blocking: a FIFO or device is 75 at once). Returns 0, 75 when it is missing or cannot
// be opened, 72 when no decoder can read it.
int ReadAudioFile(const std::string& path, AudioFile& file);

// Hundredths of `file`'s length, samples x 100 / rate rounded half to even, in integers.
std::int64_t AudioHundredths(const AudioFile& file);

}  // namespace dubsort
