#pragma once

// Sound made at test time: WAV files written here sample by sample, the
// field's encoders (flac, lame, opusenc) over them, and what an independent
// decoder (ffmpeg) reads back, with the measures the recordings' tests
// take of it: samples, zero crossings, loudness.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "acquire/encoded_fixtures.h"
#include "support/temp_folder.h"

namespace dubsort::testing {

// Sample `frame` of `channel`, full scale -1 to 1.
using SampleAt = std::function<double(std::int64_t frame, int channel)>;

// A sine of `frequency` at `amplitude`, in every channel.
inline SampleAt Sine(double frequency, int rate, double amplitude = 0.5) {
  return [=](std::int64_t frame, int) {
    return amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(frame) / rate);
  };
}

// A 16-bit PCM WAV file of `frames` frames of `sample`.
inline void WriteWav(const std::string& path, int rate, int channels, std::int64_t frames, const SampleAt& sample) {
  const auto put = [](std::string& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  const auto data = static_cast<std::uint32_t>(frames * channels * 2);
  std::string bytes = "RIFF";
  put(bytes, 36 + data, 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);
  put(bytes, 1, 2);
  put(bytes, static_cast<std::uint32_t>(channels), 2);
  put(bytes, static_cast<std::uint32_t>(rate), 4);
  put(bytes, static_cast<std::uint32_t>(rate * channels * 2), 4);
  put(bytes, static_cast<std::uint32_t>(channels * 2), 2);
  put(bytes, 16, 2);
  bytes += "data";
  put(bytes, data, 4);
  for (std::int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const double value = std::clamp(sample(f, c), -1.0, 32767.0 / 32768);
      put(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(value * 32768))), 2);
    }
  }
  WriteFile(path, bytes);
}

// The file at `path` in the format its name ends with (.wav, .flac, .mp3,
// .opus), through a WAV file of the same sound; whether it was made.
inline bool WriteSound(const std::string& path, int rate, int channels, std::int64_t frames, const SampleAt& sample) {
  const std::string wav = path + ".source.wav";
  WriteWav(path.ends_with(".wav") ? path : wav, rate, channels, frames, sample);
  if (path.ends_with(".wav")) return true;
  std::string command;
  if (path.ends_with(".flac")) command = "flac --silent --force --channel-map=none -o " + Quoted(path) + " " + Quoted(wav);
  if (path.ends_with(".mp3")) command = "lame --quiet -b 192 " + Quoted(wav) + " " + Quoted(path);
  if (path.ends_with(".opus")) command = "opusenc --quiet " + Quoted(wav) + " " + Quoted(path);
  const bool made = !command.empty() && RunQuietly(command);
  std::remove(wav.c_str());
  return made;
}

// Every sample of the file at `path` as ffmpeg decodes it, interleaved
// floats in the file's own channels and rate; nothing when it cannot.
inline std::optional<std::vector<float>> DecodedSamples(const std::string& path) {
  const std::optional<std::string> bytes = Output("ffmpeg -v error -i " + Quoted(path) + " -f f32le -");
  if (!bytes) return std::nullopt;
  std::vector<float> samples(bytes->size() / sizeof(float));
  std::memcpy(samples.data(), bytes->data(), samples.size() * sizeof(float));
  return samples;
}

// The frequency of a tone in `frames` frames of one channel (every
// `step`th float from `first`) at `rate`: its rising zero crossings over
// the time they span.
inline double CrossingFrequency(const float* first, std::int64_t frames, int step, int rate) {
  std::int64_t first_crossing = -1, last_crossing = -1, crossings = 0;
  for (std::int64_t f = 1; f < frames; ++f) {
    if (first[(f - 1) * step] < 0 && first[f * step] >= 0) {
      if (first_crossing < 0) first_crossing = f;
      last_crossing = f;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last_crossing - first_crossing);
}

// What ffmpeg's ebur128 filter measures of frames [from, to) of the file at
// `path`: the integrated loudness in LUFS and the true peak in dBTP.
struct Loudness {
  double integrated;
  double true_peak;
};

inline std::optional<Loudness> MeasuredLoudness(const std::string& path, std::int64_t from, std::int64_t to) {
  const std::optional<std::string> log =
      Output("ffmpeg -nostats -hide_banner -i " + Quoted(path) + " -af atrim=start_sample=" + std::to_string(from) +
             ":end_sample=" + std::to_string(to) + ",ebur128=peak=true -f null - 2>&1");
  if (!log) return std::nullopt;
  const std::size_t summary = log->rfind("Summary:");
  const std::size_t integrated = log->find("I:", summary);
  const std::size_t peak = log->find("Peak:", summary);
  if (summary == std::string::npos || integrated == std::string::npos || peak == std::string::npos) return std::nullopt;
  return Loudness{std::strtod(log->c_str() + integrated + 2, nullptr), std::strtod(log->c_str() + peak + 5, nullptr)};
}

}  // namespace dubsort::testing
