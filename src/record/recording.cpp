#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "modules/ebur128/ebur128_module.h"
#include "modules/module_loader.h"
#include "record/progress_line.h"
#include "record/record.h"
#include "record/side_sheets.h"
#include "record/track_signal.h"

namespace dubsort {
namespace {

constexpr ModuleName kEbur128Module{"ebur128", "libebur128", "libebur128-dev", DUBSORT_EBUR128_ABI};

// The highest true peak a gain may bring a track to.
constexpr double kHighestPeak = -1;

// Frames handled at a time.
constexpr long kBlockFrames = 4096;

// The most threads that measure loudness at once.
constexpr unsigned kMostThreads = 16;

// 24-bit full scale.
constexpr float kFullScale = 8388608.0f;

// Samples of the side recording in `hundredths` of a second: 441 to the hundredth.
constexpr std::int64_t SideFrames(std::int64_t hundredths) { return hundredths * (kSideRate / 100); }

double Decibels(double ratio) { return 20 * std::log10(ratio); }

double HundredthsOfDecibel(double db) { return std::round(db * 100) / 100; }

// "1.25" for a gain's size.
std::string DecibelText(double db) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", db);
  return text;
}

std::string Unavailable(const char* option, const std::string& library, const std::string& reason) {
  return std::string(option) + " needs " + library + ": " + reason;
}

// Makes `folder` and the folders above it that are missing, as mkdir -p does.
std::string MakeFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      return "--record " + PrintableUtf8(folder) + ": cannot make " + PrintableUtf8(part) + ": " + std::strerror(errno);
    }
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return "--record " + PrintableUtf8(folder) + ": " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "--record " + PrintableUtf8(folder) + ": not a folder";
  return {};
}

// The file a track's playlist entry names, as a path that holds from anywhere.
std::string PlaylistFile(const PlanTrack& track) {
  const std::string file = MainFile(track.details.audio);
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(file.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : file;
}

// A float sample as a 24-bit one, counting those beyond full scale.
std::int32_t ToSample(float value, long& clipped) {
  const float scaled = value * kFullScale;
  if (scaled > -kFullScale && scaled < kFullScale - 1) return static_cast<std::int32_t>(std::lrintf(scaled));
  if (std::isnan(scaled)) return 0;
  if (scaled < -kFullScale || scaled > kFullScale) ++clipped;
  return scaled < 0 ? -8388608 : 8388607;
}

// Blocks of a side's samples, handed from the thread that decodes the side
// to the one that encodes it; a few at a time, so that neither waits for
// the other for long and memory stays small.
class BlockQueue {
 public:
  using Block = std::vector<std::int32_t>;

  // Waits for room; false once the queue is closed.
  bool Push(Block block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || blocks_.size() < kMostBlocks; });
    if (closed_) return false;
    blocks_.push_back(std::move(block));
    changed_.notify_all();
    return true;
  }

  // Waits for a block; false once the queue is closed and empty.
  bool Pop(Block& block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || !blocks_.empty(); });
    if (blocks_.empty()) return false;
    block = std::move(blocks_.front());
    blocks_.pop_front();
    changed_.notify_all();
    return true;
  }

  // No more blocks, from either side: the decoder is done or the encoder failed.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kMostBlocks = 8;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> blocks_;
  bool closed_ = false;
};

// Decodes a side into 24-bit blocks: silence up to each track's start,
// then the track at its gain.
class SideDecoder {
 public:
  SideDecoder(BlockQueue& queue, KeptStream& kept) : queue_(queue), kept_(kept) {}

  // False, with `error` naming the track (or empty when the encoder
  // stopped it), when it cannot go on. `notes` gets the tracks cut at full scale.
  bool Decode(const PlanSide& side, std::string& error, std::vector<std::string>& notes) {
    for (const PlanTrack& track : side.tracks) {
      if (!SilenceUpTo(SideFrames(track.start.value_or(0)))) return false;
      long clipped = 0;
      TrackSignal signal(track.details.audio, SideFrames(track.length), kept_);
      const auto gain = static_cast<float>(std::pow(10.0, track.gain_db.value_or(0) / 20));
      if (!Track(signal, gain, clipped, error)) {
        if (!error.empty()) error = "--record: track " + std::to_string(track.number) + ": " + PrintableUtf8(error);
        return false;
      }
      if (clipped > 0) {
        notes.push_back("--record: track " + std::to_string(track.number) + " is cut at full scale in " +
                        std::to_string(clipped) + " samples (--even-loudness keeps its peaks below)");
      }
    }
    return true;
  }

 private:
  bool SilenceUpTo(std::int64_t frame) {
    while (at_ < frame) {
      const auto frames = static_cast<long>(std::min<std::int64_t>(frame - at_, kBlockFrames));
      if (!Put(BlockQueue::Block(static_cast<std::size_t>(frames * kSideChannels), 0))) return false;
    }
    return true;
  }

  bool Track(TrackSignal& signal, float gain, long& clipped, std::string& error) {
    for (;;) {
      const long got = signal.Read(floats_.data(), kBlockFrames, error);
      if (got <= 0) return got == 0;
      BlockQueue::Block block(static_cast<std::size_t>(got * kSideChannels));
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = ToSample(floats_[i] * gain, clipped);
      if (!Put(std::move(block))) return false;
    }
  }

  bool Put(BlockQueue::Block block) {
    at_ += static_cast<std::int64_t>(block.size() / kSideChannels);
    return queue_.Push(std::move(block));
  }

  BlockQueue& queue_;
  KeptStream& kept_;
  std::array<float, kBlockFrames * kSideChannels> floats_{};
  std::int64_t at_ = 0;  // frames decoded
};

// One track's loudness, or why it cannot be measured.
struct TrackMeasure {
  PlanTrack* track;
  TrackLoudness loudness = {};
  std::string error = {};
};

// Measures `measure`'s track as its recording will hold it, reading on in
// `kept`; its frames are added to `done` as they are measured.
void MeasureTrack(const DubsortEbur128Module& module, TrackMeasure& measure, KeptStream& kept,
                  std::atomic<std::int64_t>& done) {
  const PlanTrack& track = *measure.track;
  const std::unique_ptr<DubsortLoudness, void (*)(DubsortLoudness*)> loudness(module.create(kSideChannels, kSideRate),
                                                                              module.destroy);
  TrackSignal signal(track.details.audio, SideFrames(track.length), kept);
  std::array<float, kBlockFrames * kSideChannels> frames{};
  long got = 0;
  while (loudness && (got = signal.Read(frames.data(), kBlockFrames, measure.error)) > 0) {
    if (!module.add(loudness.get(), frames.data(), static_cast<std::size_t>(got))) break;
    done += got;
  }
  if (got < 0) {
    measure.error = PrintableUtf8(measure.error);
  } else if (!loudness || got > 0 || !module.result(loudness.get(), &measure.loudness.loudness, &measure.loudness.true_peak)) {
    measure.error = "libebur128 cannot measure it";
  } else {
    measure.loudness.true_peak = Decibels(measure.loudness.true_peak);
  }
}

// Measures every track, the progress line following. libebur128's true
// peak costs several times the decode, so the tracks are measured on
// several threads at once, each its own run of tracks in order (so that
// the tracks of one album file read on in one stream), each with its own
// streams and measures; nothing else is shared but the count of frames done.
void MeasureTracks(const DubsortEbur128Module& module, std::vector<TrackMeasure>& measures, ProgressLine& progress) {
  const std::size_t threads = std::min<std::size_t>(measures.size(), std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
  std::atomic<std::int64_t> done = 0;
  std::atomic<std::size_t> running = threads;
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      KeptStream kept;
      for (std::size_t i = t * measures.size() / threads; i < (t + 1) * measures.size() / threads; ++i) {
        MeasureTrack(module, measures[i], kept, done);
      }
      const std::lock_guard lock(mutex);
      --running;
      ended.notify_one();
    });
  }
  std::unique_lock lock(mutex);
  while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) progress.Advance(done);
  lock.unlock();
  for (std::thread& worker : workers) worker.join();
}

class SideRecorder {
 public:
  SideRecorder(const RecordRequest& request, const ReadRecord& read, const RecordingOutput& output)
      : request_(request), read_(read), output_(output) {}

  // Side `number` (1 or 2) and its sheets; false after telling why not.
  bool Record(const PlanSide& side, int number) {
    const std::string name = SideFileName(number, request_.format);
    const std::string stem = request_.folder + "/side-" + std::to_string(number);
    const std::string which = " of side " + std::to_string(number);
    std::string error;
    std::vector<std::string> notes;
    const bool recorded = RecordAudio(side, {request_.folder + "/" + name, "--record", "the recording" + which}, error, notes);
    for (const std::string& note : notes) output_.tell(note);
    if (!recorded) {
      output_.tell(error);
      return false;
    }
    std::vector<std::string> files;
    for (const PlanTrack& track : side.tracks) files.push_back(PlaylistFile(track));
    for (const auto& [sheet, text] : {std::pair{OutputTarget{stem + ".cue", "--record", "the cue sheet" + which},
                                                SideCueSheet(side, name)},
                                      std::pair{OutputTarget{stem + ".m3u8", "--record", "the playlist" + which},
                                                SidePlaylist(side, files)}}) {
      if (const std::string failed = WriteOutputFile(sheet, read_, text); !failed.empty()) {
        output_.tell(failed);
        return false;
      }
    }
    return true;
  }

 private:
  // The side's audio file: decoded on a thread of its own while this one
  // encodes and writes it, which takes as long again. `notes` gets what
  // standard error should hear once the side's progress line has ended.
  bool RecordAudio(const PlanSide& side, const OutputTarget& target, std::string& error,
                   std::vector<std::string>& notes) {
    const std::int64_t frames = SideFrames(SideTime(side));
    const std::unique_ptr<OutputFile> file = OutputFile::Open(target, read_, error);
    if (!file) return false;
    const std::unique_ptr<SideEncoder> encoder = OpenSideEncoder(request_.format, frames, *file, error);
    if (!encoder) return Failed(*file, target, error);
    ProgressLine progress(output_.terminal, side.name, frames);
    BlockQueue queue;
    std::string decode_error;
    bool decoded = false;
    std::thread decoder([&] {
      decoded = SideDecoder(queue, kept_).Decode(side, decode_error, notes);
      queue.Close();
    });
    std::int64_t written = 0;
    bool encoded = true;
    for (BlockQueue::Block block; encoded && queue.Pop(block);) {
      const auto count = static_cast<long>(block.size() / kSideChannels);
      encoded = encoder->Write(block.data(), count, error);
      written += count;
      progress.Advance(written);
    }
    queue.Close();
    decoder.join();
    if (!decoded && encoded) error = decode_error;
    if (!decoded || !encoded || !encoder->Finish(error)) return Failed(*file, target, error);
    error = file->Commit();
    if (!error.empty()) return false;
    progress.Finish();
    return true;
  }

  // The file given up, with the line for what failed: a source or the
  // encoder, or else the file itself (whose failed write its Commit tells:
  // a write of nothing fails once a write has failed).
  static bool Failed(OutputFile& file, const OutputTarget& target, std::string& error) {
    if (error.empty() && !file.Write({})) error = file.Commit();
    file.Abandon();
    if (error.empty()) error = "cannot write " + target.what;
    return false;
  }

  const RecordRequest& request_;
  const ReadRecord& read_;
  const RecordingOutput& output_;
  KeptStream kept_;
};

}  // namespace

std::string RecordingUnavailable(const RecordRequest& request) {
  std::string reason;
  if (!LoadModuleTable<DubsortSoxrModule>(kSoxrModule, reason)) return Unavailable("--record", "libsoxr", reason);
  if (const std::string flac = SideFormatUnavailable(request.format); !flac.empty()) {
    return Unavailable("--record", "libFLAC", flac + "; --record-format wav needs none");
  }
  if (request.even_loudness && !LoadModuleTable<DubsortEbur128Module>(kEbur128Module, reason)) {
    return Unavailable("--even-loudness", "libebur128", reason);
  }
  return {};
}

std::string TrackWithoutAudio(const TapePlan& plan) {
  for (const PlanSide& side : plan.sides) {
    for (const PlanTrack& track : side.tracks) {
      if (!track.details.audio.empty()) continue;
      const std::string& why = track.details.without_audio;
      return "--record: track " + std::to_string(track.number) + " has no audio file (" +
             (why.empty() ? "a typed length" : PrintableUtf8(why)) + ")";
    }
  }
  return {};
}

std::vector<EvenGain> EvenGains(const std::vector<TrackLoudness>& tracks) {
  double target = std::numeric_limits<double>::infinity();
  for (const TrackLoudness& track : tracks) {
    if (std::isfinite(track.loudness)) target = std::min(target, track.loudness);
  }
  std::vector<EvenGain> gains;
  for (const TrackLoudness& track : tracks) {
    EvenGain gain{0, 0};
    if (std::isfinite(track.loudness)) {
      gain.gain_db = HundredthsOfDecibel(target - track.loudness);
      // Rounded down, so that the peak stays at the limit or below it.
      const double highest = std::floor((kHighestPeak - track.true_peak) * 100) / 100;
      if (gain.gain_db > highest) {
        gain.lowered = HundredthsOfDecibel(gain.gain_db - highest);
        gain.gain_db = highest;
      }
    }
    gains.push_back(gain);
  }
  return gains;
}

bool EvenTheLoudness(TapePlan& plan, const RecordingOutput& output) {
  std::string reason;
  const auto* module = LoadModuleTable<DubsortEbur128Module>(kEbur128Module, reason);
  if (!module) {
    output.tell(Unavailable("--even-loudness", "libebur128", reason));
    return false;
  }
  std::vector<TrackMeasure> measures;
  std::int64_t total = 0;
  for (PlanSide& side : plan.sides) {
    for (PlanTrack& track : side.tracks) {
      measures.push_back({&track});
      total += SideFrames(track.length);
    }
  }
  std::vector<TrackMeasure>::const_iterator failed;
  {
    ProgressLine progress(output.terminal, "LOUDNESS", total);
    MeasureTracks(*module, measures, progress);
    failed = std::find_if(measures.begin(), measures.end(), [](const TrackMeasure& measure) { return !measure.error.empty(); });
    if (failed == measures.end()) progress.Finish();
  }
  if (failed != measures.end()) {
    output.tell("--even-loudness: track " + std::to_string(failed->track->number) + ": " + failed->error);
    return false;
  }
  std::vector<TrackLoudness> measured;
  for (const TrackMeasure& measure : measures) measured.push_back(measure.loudness);
  const std::vector<EvenGain> gains = EvenGains(measured);
  for (std::size_t i = 0; i < measures.size(); ++i) {
    PlanTrack& track = *measures[i].track;
    track.gain_db = gains[i].gain_db;
    if (gains[i].lowered > 0) {
      output.tell("--even-loudness: track " + std::to_string(track.number) + " is " + DecibelText(gains[i].lowered) +
                  " dB quieter than the others, so that its true peak stays at -1 dBTP");
    }
  }
  return true;
}

bool RecordSides(const TapePlan& plan, const RecordRequest& request, const ReadRecord& read,
                 const RecordingOutput& output) {
  if (const std::string error = MakeFolder(request.folder); !error.empty()) {
    output.tell(error);
    return false;
  }
  SideRecorder recorder(request, read, output);
  for (std::size_t side = 0; side < plan.sides.size(); ++side) {
    // A side without tracks takes no tape: it has no recording.
    if (plan.sides[side].tracks.empty()) continue;
    if (!recorder.Record(plan.sides[side], static_cast<int>(side + 1))) return false;
  }
  return true;
}

}  // namespace dubsort
