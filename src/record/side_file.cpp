/*
 * Turns one side's 24-bit stereo samples into a WAV or a FLAC file. OpenSideEncoder checks that
 * the format can hold the side's frames and returns an encoder, which takes the Write calls and
 * then Finish. The WAV encoder lays out the bytes itself and writes its header on opening, while
 * the FLAC one hands samples to a loaded module that gives bytes back through a callback. Both
 * borrow the caller's OutputFile, which has to outlive them.
 */
#include "record/side_file.h"

#include <limits>
#include <vector>

#include "modules/flac/flac_encoder_module.h"
#include "modules/module_loader.h"
#include "record/track_signal.h"

namespace dubsort {
namespace {

constexpr ModuleName kFlacEncoderModule{"flac-encoder", "libFLAC", "libflac-dev", DUBSORT_FLAC_ENCODER_ABI};

constexpr std::int64_t kFrameBytes = kSideChannels * kSideBits / 8;

// A FLAC stream counts its frames in 36 bits.
constexpr std::int64_t kMostFlacFrames = (std::int64_t{1} << 36) - 1;

// The bytes of the WAV file's header before the samples.
constexpr std::int64_t kWavHeaderBytes = 68;

// Lowest byte first; bytes of the value beyond count are dropped, so 0xFFFE with a count of 2
// gives FE FF.
void PutLittleEndian(std::string& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// RIFF WAVE, WAVE_FORMAT_EXTENSIBLE as samples of more than 16 bits take
// it: PCM, front left and right.
class WavEncoder : public SideEncoder {
 public:
  WavEncoder(OutputFile& file, std::int64_t frames) : file_(file), frames_(frames) {}

  bool Start() {
    const std::uint64_t data = static_cast<std::uint64_t>(frames_ * kFrameBytes);
    std::string header = "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 bytes: one second of sound, 264600
    // bytes, gives 264660 here.
    PutLittleEndian(header, data + kWavHeaderBytes - 8, 4);
    header += "WAVEfmt ";
    PutLittleEndian(header, 40, 4);
    PutLittleEndian(header, 0xFFFE, 2);  // WAVE_FORMAT_EXTENSIBLE
    PutLittleEndian(header, kSideChannels, 2);
    PutLittleEndian(header, kSideRate, 4);
    PutLittleEndian(header, kSideRate * kFrameBytes, 4);
    PutLittleEndian(header, kFrameBytes, 2);
    PutLittleEndian(header, kSideBits, 2);
    PutLittleEndian(header, 22, 2);         // the extension's size
    PutLittleEndian(header, kSideBits, 2);  // valid bits
    PutLittleEndian(header, 3, 4);          // SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT
    // The length is given because the text holds zero bytes: without it the string would end after
    // its first byte.
    header += std::string("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);  // KSDATAFORMAT_SUBTYPE_PCM
    header += "data";
    PutLittleEndian(header, data, 4);
    return file_.Write(header);
  }

  bool Write(const std::int32_t* samples, long frames, std::string&) override {
    bytes_.resize(static_cast<std::size_t>(frames * kFrameBytes));
    char* at = bytes_.data();
    for (long i = 0; i < frames * kSideChannels; ++i) {
      // Unsigned, so that the shifts take the two's complement bits as they are. The top byte only
      // repeats the sign and is dropped: -2 becomes FE FF FF.
      const auto sample = static_cast<std::uint32_t>(samples[i]);
      *at++ = static_cast<char>(sample & 0xFF);
      *at++ = static_cast<char>(sample >> 8 & 0xFF);
      *at++ = static_cast<char>(sample >> 16 & 0xFF);
    }
    return file_.Write(bytes_);
  }

  // Nothing is left to write, since Start has already stated the sizes; they hold only if the
  // Write calls add up to exactly frames_.
  bool Finish(std::string&) override { return true; }

 private:
  OutputFile& file_;
  std::int64_t frames_;
  std::string bytes_;
};

// The closure is the OutputFile given to the module's open; the result is 1 when the file took the
// bytes and 0 when it did not.
int KeepEncoded(void* closure, const unsigned char* bytes, std::size_t length) {
  return static_cast<OutputFile*>(closure)->Write({reinterpret_cast<const char*>(bytes), length}) ? 1 : 0;
}

class FlacEncoder : public SideEncoder {
 public:
  FlacEncoder(const DubsortFlacEncoderModule& module, DubsortFlacEncoder* encoder, OutputFile& file)
      : module_(module), encoder_(encoder), file_(file) {}
  // The encoder belongs to this object, which is why copying is ruled out: a copy would close it a
  // second time.
  ~FlacEncoder() override { module_.close(encoder_); }
  FlacEncoder(const FlacEncoder&) = delete;
  FlacEncoder& operator=(const FlacEncoder&) = delete;

  bool Write(const std::int32_t* samples, long frames, std::string& error) override {
    const char* failed = "";
    if (module_.encode(encoder_, samples, static_cast<unsigned>(frames), &failed)) return true;
    return Failed(failed, error);
  }

  bool Finish(std::string& error) override {
    const char* failed = "";
    return module_.finish(encoder_, &failed) || Failed(failed, error);
  }

 private:
  // The encoder's own failure; one of the file's is told by its Commit
  // (a write of nothing fails once a write has failed).
  bool Failed(const char* failed, std::string& error) {
    if (!file_.Write({})) return false;
    error = std::string("libFLAC: ") + failed;
    return false;
  }

  const DubsortFlacEncoderModule& module_;
  DubsortFlacEncoder* encoder_;
  OutputFile& file_;
};

}  // namespace

std::string SideFileName(int side, RecordFormat format) {
  return "side-" + std::to_string(side) + (format == RecordFormat::kFlac ? ".flac" : ".wav");
}

std::string SideFormatUnavailable(RecordFormat format) {
  std::string reason;
  if (format == RecordFormat::kWav || LoadModuleTable<DubsortFlacEncoderModule>(kFlacEncoderModule, reason)) return {};
  return reason;
}

std::unique_ptr<SideEncoder> OpenSideEncoder(RecordFormat format, std::int64_t frames, OutputFile& file,
                                             std::string& error) {
  if (format == RecordFormat::kWav) {
    // Both size fields have 32 bits, and the RIFF one counts most of the header too. At 6 bytes a
    // frame the bound lies at 715827871 frames, a little over 4 hours 30 minutes.
    if (frames * kFrameBytes > std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes) {
      error = "the side is too long for a WAV file, which holds 4 hours 30 minutes at the most; record it as FLAC";
      return nullptr;
    }
    auto wav = std::make_unique<WavEncoder>(file, frames);
    // Start fails only when the file does, so error is left as it came.
    if (!wav->Start()) return nullptr;
    return wav;
  }
  if (frames > kMostFlacFrames) {
    error = "the side is too long for a FLAC file";
    return nullptr;
  }
  std::string reason;
  const auto* module = LoadModuleTable<DubsortFlacEncoderModule>(kFlacEncoderModule, reason);
  if (!module) {
    error = reason;
    return nullptr;
  }
  const char* failed = "";
  DubsortFlacEncoder* encoder = module->open(kSideRate, kSideChannels, kSideBits, static_cast<unsigned long long>(frames),
                                             KeepEncoded, &file, &failed);
  if (!encoder) {
    if (file.Write({})) error = std::string("libFLAC: ") + failed;
    return nullptr;
  }
  return std::make_unique<FlacEncoder>(*module, encoder, file);
}

}  // namespace dubsort
