// The time to record a 45-minute side (ten tracks of 4:30 at 44.1 kHz, as
// FLAC and as MP3), a whole run of the binary to its end, against ffmpeg
// decoding the same files to nothing (one process, through its concat
// demuxer), one run of each; with --record-format wav and with
// --even-loudness too, against the same decode. The side is made the first
// time (bench/make_record_side.sh, under a minute) in the build tree's
// bench/record-side. A table of the figures follows Google Benchmark's own.
//
//   build/bench/record_bench
//   build/bench/record_bench --benchmark_filter=Record/mp3

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "table_run.h"
#include "whole_process.h"

namespace dubsort::bench {
namespace {

const std::string kSide = RECORD_SIDE;

struct Case {
  std::string name;    // "flac", "mp3 --even-loudness"
  std::string kind;    // the folder of the files: flac or mp3
  std::vector<std::string> options;  // beyond --record
};

void Record(benchmark::State& state, const Case& c) {
  const std::string folder = kSide + "/" + c.kind;
  std::vector<std::string> dubsort = {DUBSORT_BINARY, "--tape", "46", "--record", kSide + "/out"};
  dubsort.insert(dubsort.end(), c.options.begin(), c.options.end());
  dubsort.push_back(folder + "/side.m3u");
  const std::vector<std::string> ffmpeg = {"/usr/bin/ffmpeg", "-v", "error", "-f", "concat", "-safe", "0",
                                           "-i", folder + "/side.txt", "-f", "null", "-"};
  for (auto _ : state) {
    // ENTER on the selection screen: all ten tracks fit on side one.
    const ProcessRun recorded = RunProcess(dubsort, "\r");
    const ProcessRun decoded = RunProcess(ffmpeg, "");
    if (recorded.status != 0 || decoded.status != 0) {
      state.SkipWithError("a run did not end with status 0");
      return;
    }
    state.counters["dubsort_s"] = recorded.microseconds / 1e6;
    state.counters["ffmpeg_s"] = decoded.microseconds / 1e6;
    state.counters["ratio"] = recorded.microseconds / decoded.microseconds;
  }
}

const std::vector<Case> kCases = {
    {"flac", "flac", {}},
    {"mp3", "mp3", {}},
    {"flac --record-format wav", "flac", {"--record-format", "wav"}},
    {"flac --even-loudness", "flac", {"--even-loudness"}},
    {"mp3 --even-loudness", "mp3", {"--even-loudness"}},
};

// "flac --even-loudness" of "Record/flac --even-loudness/iterations:1".
std::string Shown(const std::string& name) {
  const std::size_t from = name.find('/') + 1;
  return name.substr(from, name.find("/iterations") - from);
}

class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred) runs_.emplace_back(run.benchmark_name(), run.counters);
    }
  }

  void PrintTable() const {
    std::printf("\n| a 45-minute side from | dubsort --record | ffmpeg -f null | ratio |\n|---|---|---|---|\n");
    for (const auto& [name, c] : runs_) {
      std::printf("| %s | %.2f s | %.2f s | %.2f |\n", Shown(name).c_str(),
                  static_cast<double>(c.at("dubsort_s")), static_cast<double>(c.at("ffmpeg_s")),
                  static_cast<double>(c.at("ratio")));
    }
  }

 private:
  std::vector<std::pair<std::string, benchmark::UserCounters>> runs_;
};

}  // namespace
}  // namespace dubsort::bench

int main(int argc, char** argv) {
  using namespace dubsort::bench;
  if (std::system(("'" + std::string(MAKE_SIDE) + "' '" + kSide + "'").c_str()) != 0) {
    std::fprintf(stderr, "record_bench: cannot make the side in %s (needs sox, flac, lame)\n", kSide.c_str());
    return 1;
  }
  for (const Case& c : kCases) {
    benchmark::RegisterBenchmark(("Record/" + c.name).c_str(), [c](benchmark::State& state) { Record(state, c); })
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
  }
  return RunWithTable<TableReporter>(argc, argv);
}
