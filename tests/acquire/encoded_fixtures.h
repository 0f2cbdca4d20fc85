#pragma once

// Audio files made at test time by the field's encoders (sox, lame, flac,
// ffmpeg, wavpack, opusenc), as users have them, and their lengths as an
// independent tool gives them: ffmpeg's decode, or ffprobe's count where
// the container trims what the decoder puts out (an MP4 edit list cuts the
// AAC encoder's padding off the last frame; the ffmpeg command decodes it
// whole).

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

namespace dubsort::testing {

// `text` as one word for sh.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `command` with sh, its output thrown away; whether it ended with 0.
inline bool RunQuietly(const std::string& command) {
  const int status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What `command` writes on its standard output; nothing when it fails.
inline std::optional<std::string> Output(const std::string& command) {
  std::FILE* pipe = popen(("(" + command + ") 2>/dev/null").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The tools missing on this machine, by name; empty when all are there.
inline std::string MissingTools(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* tool : tools) {
    if (!RunQuietly(std::string("command -v ") + tool)) missing += (missing.empty() ? "" : ", ") + std::string(tool);
  }
  return missing;
}

// A number ffprobe gives of the first audio stream.
inline std::optional<std::int64_t> Probed(const std::string& path, const std::string& entry) {
  const std::optional<std::string> text =
      Output("ffprobe -v error -select_streams a:0 -show_entries stream=" + entry + " -of csv=p=0 " + Quoted(path));
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  if (end == text->c_str()) return std::nullopt;
  return value;
}

// The sample frames of ffmpeg's full decode of the first audio stream.
inline std::optional<std::int64_t> DecodedFrames(const std::string& path) {
  const std::optional<std::string> bytes = Output("ffmpeg -v error -i " + Quoted(path) +
                                                  " -map 0:a:0 -ac 1 -c:a pcm_s16le -f s16le - | wc -c");
  if (!bytes) return std::nullopt;
  return std::strtoll(bytes->c_str(), nullptr, 10) / 2;
}

// The sample frames ffprobe counts in the container, from its first
// presented sample: the demuxer's end of the stream after the edit list.
inline std::optional<std::int64_t> DemuxedFrames(const std::string& path) {
  const std::optional<std::int64_t> duration = Probed(path, "duration_ts");
  const std::optional<std::int64_t> start = Probed(path, "start_pts");
  if (!duration || !start) return std::nullopt;
  return *duration - (*start > 0 ? *start : 0);
}

// frames x 100 / rate, halves to even, worked out here on its own.
inline std::int64_t HundredthsOf(std::int64_t frames, std::int64_t rate) {
  const std::int64_t scaled = frames * 100;
  std::int64_t whole = scaled / rate;
  const std::int64_t twice_rest = 2 * (scaled % rate);
  if (twice_rest > rate || (twice_rest == rate && whole % 2 == 1)) ++whole;
  return whole;
}

// "m:ss.hh" of `hundredths`, as the refusals name a time.
inline std::string TimeText(std::int64_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
  return text;
}

}  // namespace dubsort::testing
