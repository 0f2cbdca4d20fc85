#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "acquire/audio/audio_stream.h"
#include "modules/module_loader.h"
#include "modules/soxr/soxr_module.h"
#include "program/track_files.h"

namespace dubsort {

// The audio of a side recording: 44.1 kHz stereo, as 32-bit floats, full
// scale -1 to 1, left and right interleaved.
inline constexpr int kSideRate = 44100;
inline constexpr int kSideChannels = 2;

// libsoxr's module, which resamples every rate but 44.1 kHz.
inline constexpr ModuleName kSoxrModule{"soxr", "libsoxr", "libsoxr-dev", DUBSORT_SOXR_ABI};

// The most channels a source may have: 7.1.
inline constexpr int kMostChannels = 8;

// Mixes `frames` frames of `channels` interleaved channels (1 to
// kMostChannels, in `order`) into stereo `out`: mono to both sides, the
// others by ITU-R BS.775's coefficients (centre and surrounds at -3 dB, the
// LFE left out). `in` and `out` may not overlap.
void MixToStereo(const float* in, int channels, ChannelOrder order, long frames, float* out);

// The decoder stream a track was last read from, kept open for the next:
// the tracks of one album file follow each other, and reading on is much
// cheaper than seeking (libFLAC's seek decodes from the start).
struct KeptStream {
  std::string path;
  std::unique_ptr<AudioStream> stream;
  long long at = 0;  // the next frame it reads, at the file's rate
  ChannelOrder order = ChannelOrder::kWav;  // of its channels
};

// One track's audio as its side holds it, from the stretches of files that
// hold it (TrackDetails::audio), through the decoders its length was
// measured with: channels mixed to stereo, a rate other than 44.1 kHz
// resampled by libsoxr at its very high quality, a raw file's 16-bit
// samples as they are, gaps silent. Exactly `frames` frames long: a piece
// of a stated length is cut or padded with silence to it (a file a frame
// shorter than its sheet laid it out), and the track as a whole is cut or
// padded to its planned length, which is its measured length rounded to a
// hundredth.
class TrackSignal {
 public:
  TrackSignal(const std::vector<AudioPiece>& pieces, std::int64_t frames, KeptStream& kept);
  ~TrackSignal();
  TrackSignal(const TrackSignal&) = delete;
  TrackSignal& operator=(const TrackSignal&) = delete;

  // Up to `count` frames into `out` (twice as many floats); 0 at the end;
  // -1 with `error` (one line naming the file) when a file cannot be read.
  long Read(float* out, long count, std::string& error);

  class Piece;  // the source of one piece

 private:
  bool NextPiece(std::string& error);

  const std::vector<AudioPiece>& pieces_;
  std::int64_t frames_;
  KeptStream& kept_;
  std::size_t next_ = 0;           // the piece to open next
  std::unique_ptr<Piece> piece_;   // the one being read, if any
  std::int64_t piece_left_ = 0;    // frames still to give of it; -1: as many as it has
  std::int64_t given_ = 0;         // frames given so far
};

}  // namespace dubsort
