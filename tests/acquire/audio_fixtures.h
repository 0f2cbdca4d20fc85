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

// Writes `samples` sample frames of a quiet tone (or, `silent`, of silence,
// which lossless formats keep in a few bytes), mono, at `rate`, with the
// title and artist tags when given. Returns whether the file was written.
inline bool WriteSound(const std::string& path, int format, int rate, long samples, const std::string& title = "",
                       const std::string& artist = "", bool silent = false) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sound) return false;
  if (!title.empty()) sf_set_string(sound, SF_STR_TITLE, title.c_str());
  if (!artist.empty()) sf_set_string(sound, SF_STR_ARTIST, artist.c_str());
  // In pieces: libvorbis fails on one large write.
  std::vector<short> piece(4096);
  bool written = true;
  for (long at = 0; at < samples && written; at += 4096) {
    const long count = samples - at < 4096 ? samples - at : 4096;
    for (long i = 0; i < count; ++i) {
      piece[static_cast<std::size_t>(i)] =
          silent ? 0 : static_cast<short>(3000 * std::sin(static_cast<double>(at + i) * 0.05));
    }
    written = sf_writef_short(sound, piece.data(), count) == count;
  }
  return sf_close(sound) == 0 && written;
}

}  // namespace dubsort::testing
