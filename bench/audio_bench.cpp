// The speed of reading audio, as whole processes timed in turn in one
// interleaved run (medians of the repeats):
//   - --version against a static C hello program, and a batch run of 30
//     typed tracks against --version: the start-up that every run pays;
//   - a folder of 30 tracks (3 to 5 minutes each) read by dubsort, to its
//     selection screen, against the fastest independent reader that gets
//     the exact figure for the kind: metaflac for FLAC, soxi for WAV and Ogg
//     Vorbis, soxi's full scan for MP3 without a Xing header, ffprobe's
//     count (one process a file) for M4A;
//   - the peak memory of each, under /usr/bin/time.
// The folders are made the first time (bench/make_audio_folders.sh, a few
// minutes) in the build tree's bench/audio-folders. A table of the figures
// follows Google Benchmark's own.
//
//   build/bench/audio_bench
//   build/bench/audio_bench --benchmark_filter=Folder/flac

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "table_run.h"
#include "whole_process.h"

namespace dubsort::bench {
namespace {

const std::string kFolders = AUDIO_FOLDERS;

// The files of a folder, sorted, with their paths.
std::vector<std::string> FilesOf(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') files.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// 30 typed tracks of 3 to 5 minutes on a 45-minute side: the search runs.
std::string TypedKeys() {
  std::string keys = "0\r45\r";
  for (int n = 1; n <= 30; ++n) keys += std::to_string(3 + n % 3) + ":" + std::to_string(10 + n * 7 % 50) + "\r";
  return keys + "\r\r";
}

// A way of running something: its command line, input and environment.
struct Command {
  std::vector<std::string> argv;
  std::string input;
  std::vector<std::string> env = {};
};

// Runs each command once, in turn; their times, or nothing when one failed.
bool RunEach(const std::vector<std::vector<Command>>& runs, std::vector<std::vector<double>>& times, int turn) {
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::size_t i = (k + static_cast<std::size_t>(turn)) % runs.size();
    double total = 0;
    for (const Command& command : runs[i]) {
      const ProcessRun run = RunProcess(command.argv, command.input, command.env);
      if (run.status != 0) return false;
      total += run.microseconds;
    }
    times[i].push_back(total);
  }
  return true;
}

// The peak memory of the largest of a run's processes.
long PeakKb(const std::vector<Command>& run) {
  long peak = 0;
  if (access(kTimeProgram, X_OK) != 0) return 0;
  for (const Command& command : run) peak = std::max(peak, RunProcess(command.argv, command.input, command.env, true).peak_kb);
  return peak;
}

// Times `runs` (each one or more processes) interleaved; counters
// NAME_us and NAME_kb for each, and the ratio of the first to the second.
void Interleaved(benchmark::State& state, const std::vector<std::string>& names,
                 const std::vector<std::vector<Command>>& runs) {
  std::vector<std::vector<double>> times(runs.size());
  int turn = 0;
  for (auto _ : state) {
    if (!RunEach(runs, times, turn++)) {
      state.SkipWithError("a run did not end with status 0");
      return;
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    state.counters[names[i] + "_us"] = Median(times[i]);
    state.counters[names[i] + "_kb"] = static_cast<double>(PeakKb(runs[i]));
  }
  state.counters["ratio"] = Median(times[0]) / Median(times[1]);
}

Command Dubsort(const std::vector<std::string>& arguments, const std::string& input,
                const std::vector<std::string>& env = {}) {
  std::vector<std::string> argv = {DUBSORT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return {argv, input, env};
}

void Start(benchmark::State& state) {
  Interleaved(state, {"version", "hello", "typed"},
              {{Dubsort({"--version"}, "")}, {{{HELLO_STATIC}, ""}}, {Dubsort({}, TypedKeys())}});
  state.counters["typed_ratio"] = state.counters["typed_us"] / state.counters["version_us"];
}

// An independent reader of the lengths of a folder's files: one process
// for them all, or one a file.
struct Reference {
  const char* name;
  std::vector<std::string> argv;  // the files follow
  bool per_file = false;
};

// The folder read to its selection screen, which ESC leaves, against
// `reference` on the same files.
void Folder(benchmark::State& state, const std::string& kind, const Reference& reference) {
  const std::vector<std::string> files = FilesOf(kFolders + "/" + kind);
  if (files.size() != 30) {
    state.SkipWithError(("no 30 files in " + kFolders + "/" + kind).c_str());
    return;
  }
  std::vector<Command> references;
  if (reference.per_file) {
    for (const std::string& file : files) {
      std::vector<std::string> argv = reference.argv;
      argv.push_back(file);
      references.push_back({argv, ""});
    }
  } else {
    std::vector<std::string> argv = reference.argv;
    argv.insert(argv.end(), files.begin(), files.end());
    references.push_back({argv, ""});
  }
  Interleaved(state, {"dubsort", "reference", "typed"},
              {{Dubsort({"/D:d", "/T:45"}, "\x1b", {"DUBSORT_DRIVE_D=" + kFolders + "/" + kind})}, references,
               {Dubsort({}, TypedKeys())}});
  state.counters["extra_kb"] = state.counters["dubsort_kb"] - state.counters["typed_kb"];
}

// The fastest reader that gets each kind's exact figure. soxi's figure for
// an MP3 without a Xing header is an estimate from its size (it reads a
// few blocks of the file): it is timed too, as the figure to beat, beside
// ffprobe's count of the frames, which is exact.
const std::vector<std::pair<std::string, Reference>> kReferences = {
    {"flac", {"metaflac", {"/usr/bin/metaflac", "--show-total-samples", "--show-sample-rate"}}},
    {"wav", {"soxi", {"/usr/bin/soxi", "-s"}}},
    {"ogg", {"soxi", {"/usr/bin/soxi", "-s"}}},
    {"mp3", {"soxi (estimate)", {"/usr/bin/soxi", "-s"}}},
    {"mp3", {"ffprobe -count_packets",
             {"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-select_streams", "a:0", "-show_entries",
              "stream=nb_read_packets", "-of", "csv=p=0"},
             true}},
    {"m4a", {"ffprobe", {"/usr/bin/ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                         "stream=duration_ts", "-of", "csv=p=0"},
             true}},
};

class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred) runs_[run.benchmark_name().substr(0, run.benchmark_name().find("/min_time"))] = run.counters;
    }
  }

  void PrintTable() const {
    const auto at = runs_.find("Start");
    if (at != runs_.end()) {
      const benchmark::UserCounters& c = at->second;
      std::printf("\nStart, medians: static C hello %.0f us, dubsort --version %.0f us (%.2f x hello, goal 1.3), "
                  "30 typed tracks %.0f us (%.2f x --version, goal 1.1). Peak memory: hello %.0f KB, --version "
                  "%.0f KB, typed %.0f KB.\n",
                  static_cast<double>(c.at("hello_us")), static_cast<double>(c.at("version_us")),
                  static_cast<double>(c.at("ratio")), static_cast<double>(c.at("typed_us")),
                  static_cast<double>(c.at("typed_ratio")), static_cast<double>(c.at("hello_kb")),
                  static_cast<double>(c.at("version_kb")), static_cast<double>(c.at("typed_kb")));
    }
    std::printf("\n| 30 files | dubsort | reference | dubsort / reference (goal 1.5) | peak memory over a typed run (goal 1024 KB) |\n"
                "|---|---|---|---|---|\n");
    for (const auto& [name, c] : runs_) {
      if (!name.starts_with("Folder/")) continue;
      const std::string kind = name.substr(7, name.find('/', 7) - 7);
      const std::string reference = name.substr(name.find('/', 7) + 1);
      std::printf("| %s | %.0f us | %s %.0f us | %.2f | %.0f KB |\n", kind.c_str(), static_cast<double>(c.at("dubsort_us")),
                  reference.c_str(), static_cast<double>(c.at("reference_us")), static_cast<double>(c.at("ratio")),
                  static_cast<double>(c.at("extra_kb")));
    }
  }

 private:
  std::map<std::string, benchmark::UserCounters> runs_;
};

}  // namespace
}  // namespace dubsort::bench

int main(int argc, char** argv) {
  using namespace dubsort::bench;
  if (std::system(("'" + std::string(MAKE_FOLDERS) + "' '" + kFolders + "'").c_str()) != 0) {
    std::fprintf(stderr, "audio_bench: cannot make the folders in %s (needs sox, flac, lame, ffmpeg)\n", kFolders.c_str());
    return 1;
  }
  benchmark::RegisterBenchmark("Start", Start)->Unit(benchmark::kMicrosecond)->MinTime(2);
  for (const auto& [kind, reference] : kReferences) {
    benchmark::RegisterBenchmark(("Folder/" + kind + "/" + reference.name).c_str(),
                                 [kind, reference](benchmark::State& state) { Folder(state, kind, reference); })
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(reference.per_file ? 5 : 2);
  }
  return RunWithTable<TableReporter>(argc, argv);
}
