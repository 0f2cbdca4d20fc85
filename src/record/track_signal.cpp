#include "record/track_signal.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "acquire/places/host_errors.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

// Frames read from a file at a time.
constexpr long kBlockFrames = 4096;

// Frames skipped by reading on rather than seeking: a few seconds read on
// cost less than a seek that decodes from the start.
constexpr long long kMostSkippedFrames = 30 * 48000;

// -3 dB, as ITU-R BS.775 mixes a centre or a surround channel into a front one.
constexpr float kMinus3dB = 0.70710678f;

// Each channel's share of left and right, by the number of channels.
struct Shares {
  float left, right;
};
using ChannelShares = std::array<Shares, kMostChannels>;

constexpr Shares kLeft{1, 0}, kRight{0, 1}, kCentre{kMinus3dB, kMinus3dB}, kNone{0, 0};
constexpr Shares kLeftSurround{kMinus3dB, 0}, kRightSurround{0, kMinus3dB};
// A back centre (6.1) is a surround on both sides.
constexpr Shares kBackCentre{kMinus3dB * kMinus3dB, kMinus3dB * kMinus3dB};

constexpr std::array<ChannelShares, kMostChannels + 1> kShares = {{
    {},
    {Shares{1, 1}},                                                              // mono
    {kLeft, kRight},                                                             // stereo
    {kLeft, kRight, kCentre},                                                    // 3.0
    {kLeft, kRight, kLeftSurround, kRightSurround},                              // quad
    {kLeft, kRight, kCentre, kLeftSurround, kRightSurround},                     // 5.0
    {kLeft, kRight, kCentre, kNone, kLeftSurround, kRightSurround},              // 5.1
    {kLeft, kRight, kCentre, kNone, kBackCentre, kLeftSurround, kRightSurround}, // 6.1
    {kLeft, kRight, kCentre, kNone, kLeftSurround, kRightSurround, kLeftSurround, kRightSurround},  // 7.1
}};

// Where each of Vorbis's channels stands in WAV's order, by the number of
// channels: Vorbis has L C R, then the surrounds, and the LFE last.
constexpr std::array<std::array<int, kMostChannels>, kMostChannels + 1> kWavPlaceOfVorbis = {{
    {},
    {0},
    {0, 1},
    {0, 2, 1},
    {0, 1, 2, 3},
    {0, 2, 1, 3, 4},
    {0, 2, 1, 4, 5, 3},
    {0, 2, 1, 5, 6, 4, 3},
    {0, 2, 1, 6, 7, 4, 5, 3},
}};

std::string Named(const AudioPiece& piece, const std::string& what) { return piece.path + ": " + what; }

}  // namespace

void MixToStereo(const float* in, int channels, ChannelOrder order, long frames, float* out) {
  if (channels == 2) {
    std::copy(in, in + 2 * frames, out);
    return;
  }
  const auto count = static_cast<std::size_t>(channels);
  ChannelShares shares = kShares[count];
  if (order == ChannelOrder::kVorbis) {
    for (std::size_t c = 0; c < count; ++c) shares[c] = kShares[count][static_cast<std::size_t>(kWavPlaceOfVorbis[count][c])];
  }
  for (long f = 0; f < frames; ++f) {
    float left = 0, right = 0;
    for (int c = 0; c < channels; ++c) {
      left += in[c] * shares[static_cast<std::size_t>(c)].left;
      right += in[c] * shares[static_cast<std::size_t>(c)].right;
    }
    out[0] = left;
    out[1] = right;
    in += channels;
    out += 2;
  }
}

// The stereo frames of one piece, at 44.1 kHz; 0 at its end.
class TrackSignal::Piece {
 public:
  virtual ~Piece() = default;
  virtual long Read(float* out, long count, std::string& error) = 0;
};

namespace {

class SilentPiece : public TrackSignal::Piece {
 public:
  long Read(float* out, long count, std::string&) override {
    std::fill(out, out + 2 * count, 0.0f);
    return count;
  }
};

// 16-bit stereo samples at 44.1 kHz, read from a byte of the file on.
class RawPiece : public TrackSignal::Piece {
 public:
  // Takes `fd` over.
  RawPiece(const AudioPiece& piece, int fd) : piece_(piece), fd_(fd), at_(piece.from) {}

  long Read(float* out, long count, std::string& error) override {
    const std::size_t wanted = static_cast<std::size_t>(std::min(count, kBlockFrames)) * 4;
    std::size_t got = 0;
    while (got < wanted) {
      const ssize_t n = pread(fd_.get(), bytes_.data() + got, wanted - got, at_ + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = Named(piece_, std::strerror(errno));
        return -1;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    at_ += static_cast<off_t>(got);
    const bool big_endian = piece_.coding == AudioPiece::Coding::kBigEndian;
    const std::size_t samples = got / 2;
    for (std::size_t i = 0; i < samples; ++i) {
      const auto high = static_cast<unsigned char>(bytes_[2 * i + (big_endian ? 0 : 1)]);
      const auto low = static_cast<unsigned char>(bytes_[2 * i + (big_endian ? 1 : 0)]);
      out[i] = static_cast<float>(static_cast<std::int16_t>(high << 8 | low)) / 32768.0f;
    }
    return static_cast<long>(samples / 2);
  }

 private:
  const AudioPiece& piece_;
  UniqueFd fd_;
  off_t at_;
  std::array<char, kBlockFrames * 4> bytes_{};
};

// A stretch of a file its decoder reads, mixed to stereo and resampled.
class DecodedPiece : public TrackSignal::Piece {
 public:
  DecodedPiece(const AudioPiece& piece, KeptStream& kept, long long frames, const DubsortSoxrModule* soxr,
               DubsortResampler* resampler)
      : piece_(piece), kept_(kept), left_(frames), soxr_(soxr), resampler_(resampler) {}
  ~DecodedPiece() override {
    if (resampler_) soxr_->destroy(resampler_);
  }
  DecodedPiece(const DecodedPiece&) = delete;
  DecodedPiece& operator=(const DecodedPiece&) = delete;

  long Read(float* out, long count, std::string& error) override {
    if (!resampler_) return ReadStereo(out, std::min(count, kBlockFrames), error);
    for (;;) {
      if (pending_ == 0 && !ended_) {
        const long got = ReadStereo(stereo_.data(), kBlockFrames, error);
        if (got < 0) return -1;
        ended_ = got == 0;
        pending_ = got;
        taken_ = 0;
      }
      long used = 0;
      const char* failed = "";
      const float* in = ended_ ? nullptr : stereo_.data() + 2 * taken_;
      const long given = soxr_->process(resampler_, in, pending_, &used, out, count, &failed);
      if (given < 0) {
        error = Named(piece_, std::string("libsoxr: ") + failed);
        return -1;
      }
      taken_ += ended_ ? 0 : used;
      pending_ -= ended_ ? 0 : used;
      // The filter takes input for a while before it gives its first frame.
      if (given > 0 || ended_) return given;
    }
  }

 private:
  // Up to `count` frames of the file, mixed to stereo into `out`.
  long ReadStereo(float* out, long count, std::string& error) {
    AudioStream& stream = *kept_.stream;
    if (left_ >= 0) count = static_cast<long>(std::min<long long>(count, left_));
    if (count == 0) return 0;
    const int channels = stream.channels();
    float* into = channels == 2 ? out : file_.data();
    const long got = stream.Read(into, count, error);
    if (got < 0) {
      error = Named(piece_, error);
      return -1;
    }
    if (channels != 2) MixToStereo(file_.data(), channels, kept_.order, got, out);
    kept_.at += got;
    if (left_ >= 0) left_ -= got;
    return got;
  }

  const AudioPiece& piece_;
  KeptStream& kept_;
  long long left_;  // frames of the file still to read; -1: to its end
  const DubsortSoxrModule* soxr_;
  DubsortResampler* resampler_;  // null at 44.1 kHz
  std::array<float, kBlockFrames * kMostChannels> file_{};
  std::array<float, kBlockFrames * 2> stereo_{};
  long pending_ = 0, taken_ = 0;  // stereo frames read and not yet resampled, from `taken_`
  bool ended_ = false;
};

// The stream of `piece`'s file, at the piece's first frame: the kept one
// where it is of that file and not past the frame, else the file opened
// anew. False with `error`.
bool PositionStream(const AudioPiece& piece, KeptStream& kept, std::string& error) {
  if (kept.stream && kept.path != piece.path) kept.stream.reset();
  if (kept.stream) {
    const long long frame = ScaleHalfToEven(piece.from, kept.stream->rate(), kSideRate);
    if (frame < kept.at) kept.stream.reset();
  }
  if (!kept.stream) {
    kept.path = piece.path;
    kept.at = 0;
    const AudioKind* kind = AudioKindOf(piece.path);
    kept.order = kind ? kind->order : ChannelOrder::kWav;
    if (const Refusal refusal = OpenAudioStream(piece.path, kept.stream)) {
      error = Named(piece, !refusal.text.empty() ? refusal.text : "cannot be opened");
      return false;
    }
    if (kept.stream->channels() > kMostChannels) {
      error = Named(piece, std::to_string(kept.stream->channels()) + " channels: at most " +
                               std::to_string(kMostChannels) + " are mixed to stereo");
      kept.stream.reset();
      return false;
    }
  }
  AudioStream& stream = *kept.stream;
  const long long frame = ScaleHalfToEven(piece.from, stream.rate(), kSideRate);
  if (frame - kept.at > kMostSkippedFrames) {
    if (!stream.Seek(frame, error)) {
      error = Named(piece, error);
      kept.stream.reset();
      return false;
    }
    kept.at = frame;
  }
  while (kept.at < frame) {
    const long skipped = stream.Read(nullptr, static_cast<long>(std::min<long long>(frame - kept.at, kBlockFrames)), error);
    if (skipped <= 0) {
      error = Named(piece, skipped < 0 ? error : "it ends before " + HundredthsText(ScaleHalfToEven(piece.from, 100, kSideRate)));
      kept.stream.reset();
      return false;
    }
    kept.at += skipped;
  }
  return true;
}

std::unique_ptr<TrackSignal::Piece> OpenDecoded(const AudioPiece& piece, KeptStream& kept, std::string& error) {
  if (!PositionStream(piece, kept, error)) return nullptr;
  const int rate = kept.stream->rate();
  const long long frames = piece.length < 0 ? -1
                                            : ScaleHalfToEven(piece.from + piece.length, rate, kSideRate) - kept.at;
  if (rate == kSideRate) return std::make_unique<DecodedPiece>(piece, kept, frames, nullptr, nullptr);
  std::string reason;
  const auto* soxr = LoadModuleTable<DubsortSoxrModule>(kSoxrModule, reason);
  if (!soxr) {
    error = Named(piece, "its rate of " + std::to_string(rate) + " Hz needs libsoxr: " + reason);
    return nullptr;
  }
  const char* failed = "";
  DubsortResampler* resampler = soxr->create(rate, kSideRate, kSideChannels, &failed);
  if (!resampler) {
    error = Named(piece, std::string("libsoxr: ") + failed);
    return nullptr;
  }
  return std::make_unique<DecodedPiece>(piece, kept, frames, soxr, resampler);
}

std::unique_ptr<TrackSignal::Piece> OpenPiece(const AudioPiece& piece, KeptStream& kept, std::string& error) {
  if (piece.coding == AudioPiece::Coding::kSilence) return std::make_unique<SilentPiece>();
  if (piece.coding == AudioPiece::Coding::kDecoded) return OpenDecoded(piece, kept, error);
  Refusal refusal;
  const int fd = OpenAudioFileDescriptor(piece.path, refusal);
  if (fd < 0) {
    error = Named(piece, "cannot be opened");
    return nullptr;
  }
  return std::make_unique<RawPiece>(piece, fd);
}

}  // namespace

TrackSignal::TrackSignal(const std::vector<AudioPiece>& pieces, std::int64_t frames, KeptStream& kept)
    : pieces_(pieces), frames_(frames), kept_(kept) {}

TrackSignal::~TrackSignal() = default;

bool TrackSignal::NextPiece(std::string& error) {
  piece_.reset();
  if (next_ >= pieces_.size()) return true;
  const AudioPiece& piece = pieces_[next_++];
  piece_ = OpenPiece(piece, kept_, error);
  piece_left_ = piece.length;
  return piece_ != nullptr;
}

long TrackSignal::Read(float* out, long count, std::string& error) {
  long given = 0;
  while (given < count && given_ < frames_) {
    const long wanted = static_cast<long>(std::min<std::int64_t>(count - given, frames_ - given_));
    float* into = out + 2 * given;
    if (!piece_ && next_ < pieces_.size() && !NextPiece(error)) return -1;
    long got = 0;
    if (!piece_) {
      // After the last piece: silence up to the planned length.
      std::fill(into, into + 2 * wanted, 0.0f);
      got = wanted;
    } else {
      const long asked = piece_left_ < 0 ? wanted : static_cast<long>(std::min<std::int64_t>(wanted, piece_left_));
      got = asked == 0 ? 0 : piece_->Read(into, asked, error);
      if (got < 0) return -1;
      if (got == 0 && piece_left_ > 0) {
        // A file shorter than the piece its sheet laid out: silence for the rest.
        piece_ = std::make_unique<SilentPiece>();
        continue;
      }
      if (piece_left_ > 0) piece_left_ -= got;
      if (got == 0 || piece_left_ == 0) piece_.reset();
    }
    given += got;
    given_ += got;
  }
  return given;
}

}  // namespace dubsort
