#pragma once

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace dubsort::testing {

// The formats the tests write with libsndfile.
inline constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
inline constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
inline constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

// Writes `samples` sample frames of a quiet tone, mono, at `rate`, with the
// title and artist tags when given. Returns whether the file was written.
inline bool WriteSound(const std::string& path, int format, int rate, long samples, const std::string& title = "",
                       const std::string& artist = "") {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sound) return false;
  if (!title.empty()) sf_set_string(sound, SF_STR_TITLE, title.c_str());
  if (!artist.empty()) sf_set_string(sound, SF_STR_ARTIST, artist.c_str());
  std::vector<short> tone(static_cast<std::size_t>(samples));
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<short>(3000 * std::sin(static_cast<double>(i) * 0.05));
  }
  const bool written = sf_writef_short(sound, tone.data(), samples) == samples;
  return sf_close(sound) == 0 && written;
}

}  // namespace dubsort::testing
