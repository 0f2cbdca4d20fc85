// The search's speed. In one run, on each class of instances at 20, 24, 27
// and 30 rows: the product's SearchSideOne (bar indicator, a console whose
// front end shows nothing and never has a key waiting) against two plain
// exact searches, reachable totals as bits and meet in the middle, timed in
// turn, medians of the repeats; the three must agree on the winner. Then the
// whole program: a batch run of 30 typed tracks piped into the binary against
// the same binary's --version, and a run that needs no search, timed in turn
// in fresh processes. A table of the figures follows Google Benchmark's own.
//
//   build/bench/search_bench
//   build/bench/search_bench --benchmark_filter=WholeProcess

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "program/track_files.h"
#include "app/main_flow.h"
#include "optimise/search.h"
#include "bench_support.h"
#include "reference_search.h"
#include "whole_process.h"
#include "support/literal_search.h"
#include "support/script_front_end.h"
#include "support/search_setup.h"

namespace dubsort {
namespace {

using bench::Clock;
using testing::ScriptFrontEnd;
using testing::TrackTime;

using bench::Median;
using bench::Microseconds;
using bench::NoTrackFiles;
using bench::SilentFrontEnd;

// ---- Instances --------------------------------------------------------------------

struct Instance {
  std::vector<TrackTime> tracks;
  float tape_seconds = 0;
};

double Seconds(const TrackTime& t) { return t.minutes * 60.0 + t.seconds + t.hundredths / 100.0; }

double TotalSeconds(const std::vector<TrackTime>& tracks) {
  double total = 0;
  for (const TrackTime& t : tracks) total += Seconds(t);
  return total;
}

// Tracks of 1 to 7 minutes as read from a disc.
std::vector<TrackTime> RandomTracks(int count, unsigned seed) {
  std::mt19937 random(seed);
  auto between = [&](int low, int high) { return static_cast<float>(std::uniform_int_distribution<int>(low, high)(random)); };
  std::vector<TrackTime> tracks;
  for (int i = 0; i < count; ++i) tracks.push_back({between(1, 7), between(0, 59), between(0, 99)});
  return tracks;
}

// A side of `share` of the total in whole minutes, as typed.
float SideOf(const std::vector<TrackTime>& tracks, double share) {
  return static_cast<float>(std::floor(TotalSeconds(tracks) * share / 60) * 60);
}

struct InstanceClass {
  std::string name;
  std::function<Instance(int)> make;
};

std::vector<InstanceClass> InstanceClasses() {
  auto random_with_side = [](double share) {
    return [share](int n) {
      Instance instance{RandomTracks(n, static_cast<unsigned>(n)), 0};
      instance.tape_seconds = SideOf(instance.tracks, share);
      return instance;
    };
  };
  auto equal_tracks = [](TrackTime track) {
    return [track](int n) {
      Instance instance{std::vector<TrackTime>(static_cast<std::size_t>(n), track), 0};
      instance.tape_seconds = static_cast<float>(std::floor(TotalSeconds(instance.tracks) / 2));
      return instance;
    };
  };
  // Relative to the whole's rounded seconds: -1 just below, 0 at, +1 just above.
  auto side_by_total = [](int offset) {
    return [offset](int n) {
      Instance instance{RandomTracks(n, static_cast<unsigned>(n)), 0};
      instance.tape_seconds = static_cast<float>(std::nearbyint(TotalSeconds(instance.tracks)) + offset);
      return instance;
    };
  };
  return {
      {"random, side 1/3", random_with_side(1.0 / 3)},
      {"random, side 1/2", random_with_side(1.0 / 2)},
      {"all equal (4:13.27), side 1/2", equal_tracks({4, 13, 27})},
      {"n x 99:59.50, side 1/2", equal_tracks({99, 59, 50})},
      {"n x 0:01, side 1/2", equal_tracks({0, 1, 0})},
      // Four disc lengths, each repeated: many subsets share each total.
      {"tie-heavy (4 lengths), side 1/2",
       [](int n) {
         const std::vector<TrackTime> lengths = RandomTracks(4, 99);
         Instance instance;
         for (int i = 0; i < n; ++i) instance.tracks.push_back(lengths[static_cast<std::size_t>(i % 4)]);
         instance.tape_seconds = SideOf(instance.tracks, 0.5);
         return instance;
       }},
      {"side just below the total", side_by_total(-1)},
      {"side at the total", side_by_total(0)},
      {"side just above the total", side_by_total(1)},
      // Typed tracks of 1000 to 32767 minutes: no set of bits is small enough.
      {"long typed tracks, side 1/2",
       [](int n) {
         std::mt19937 random(static_cast<unsigned>(n));
         Instance instance;
         for (int i = 0; i < n; ++i) {
           instance.tracks.push_back({static_cast<float>(std::uniform_int_distribution<int>(1000, 32767)(random)),
                                      static_cast<float>(std::uniform_int_distribution<int>(0, 59)(random)), 50});
         }
         instance.tape_seconds = SideOf(instance.tracks, 0.5);
         return instance;
       }},
  };
}

std::vector<std::int64_t> RowHundredths(const std::vector<TrackTime>& tracks) {
  std::vector<std::int64_t> rows;
  for (const TrackTime& t : tracks) {
    rows.push_back(static_cast<std::int64_t>(t.minutes) * 6000 + static_cast<std::int64_t>(t.seconds) * 100 +
                   static_cast<std::int64_t>(t.hundredths));
  }
  return rows;
}

// ---- The search against the references ----------------------------------------------

constexpr std::int64_t kMostReferenceWords = std::int64_t{1} << 27;  // 1 GB of bits: beyond, no bitset figure

void CompareSearches(benchmark::State& state, const Instance& instance) {
  SilentFrontEnd front_end;
  NoTrackFiles files;
  const std::vector<std::int64_t> rows = RowHundredths(instance.tracks);
  std::vector<double> product_us;
  std::vector<double> bits_us;
  std::vector<double> halves_us;
  bool bits_measured = true;
  int turn = 0;
  for (auto _ : state) {
    Console console(front_end);
    Program program{{}, console, files, {}};
    testing::PrepareSearch(program.state, instance.tracks, 0, 2);
    program.state.TapeSeconds = instance.tape_seconds;
    std::optional<testing::SearchOutcome> bits;
    testing::SearchOutcome halves;
    auto run_product = [&] {
      const auto start = Clock::now();
      SearchSideOne(program);
      product_us.push_back(Microseconds(Clock::now() - start));
    };
    auto run_bits = [&] {
      const auto start = Clock::now();
      bits = bench::BitsetSearch(rows, instance.tape_seconds, kMostReferenceWords);
      if (bits) bits_us.push_back(Microseconds(Clock::now() - start));
    };
    auto run_halves = [&] {
      const auto start = Clock::now();
      halves = bench::HalvesSearch(rows, instance.tape_seconds);
      halves_us.push_back(Microseconds(Clock::now() - start));
    };
    // Each in every position in turn, so that no one always runs on caches
    // another has warmed.
    const std::function<void()> order[3][3] = {{run_product, run_bits, run_halves},
                                              {run_bits, run_halves, run_product},
                                              {run_halves, run_product, run_bits}};
    for (const auto& run : order[turn++ % 3]) run();
    bits_measured = bits.has_value();
    const testing::SearchOutcome product{program.state.BestCombination, program.state.BestShortfall};
    if (!(halves == product) || (bits && !(*bits == product))) {
      state.SkipWithError("the searches disagree on the winner");
      break;
    }
  }
  const double product = Median(product_us);
  const double halves = Median(halves_us);
  const double bits = bits_measured ? Median(bits_us) : 0;
  state.counters["product_us"] = product;
  state.counters["bitset_us"] = bits;
  state.counters["mitm_us"] = halves;
  state.counters["ratio"] = product / (bits_measured ? std::min(bits, halves) : halves);
}

void Literal(benchmark::State& state) {
  const std::vector<TrackTime> tracks = RandomTracks(static_cast<int>(state.range(0)), 1);
  SilentFrontEnd front_end;
  NoTrackFiles files;
  for (auto _ : state) {
    Console console(front_end);
    Program program{{}, console, files, {}};
    testing::PrepareSearch(program.state, tracks, SideOf(tracks, 1.0 / 3) / 60, 2);
    testing::LiteralSearchSideOne(program);
    benchmark::DoNotOptimize(program.state.BestCombination);
  }
}

// ---- Whole runs ------------------------------------------------------------------------

// The keys of a batch run: no drive, the side, 30 typed tracks, the end of
// the entry and ENTER on the selection screen.
std::string ThirtyTypedTracks(const char* side_minutes) {
  std::string keys = std::string("0\r") + side_minutes + "\r";
  for (const TrackTime& t : RandomTracks(30, 30)) {
    char line[16];
    std::snprintf(line, sizeof line, "%d:%02d\r", static_cast<int>(t.minutes), static_cast<int>(t.seconds));
    keys += line;
  }
  return keys + "\r\r";
}

// RunProgram from the drive question to the report, in this process.
void WholeRunInProcess(benchmark::State& state) {
  const std::string keys = ThirtyTypedTracks("45");
  NoTrackFiles files;
  for (auto _ : state) {
    ScriptFrontEnd front_end(keys);
    Console console(front_end);
    Program program{{}, console, files, {}};
    try {
      RunProgram(program);
    } catch (const ProgramEnd&) {
    }
    benchmark::DoNotOptimize(program.state.BestCombination);
  }
}

// The binary with `input` on its standard input and its output thrown away.
bench::ProcessRun RunBinary(const std::vector<std::string>& arguments, const std::string& input,
                            bool measure_peak = false) {
  std::vector<std::string> argv = {DUBSORT_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return bench::RunProcess(argv, input, {}, measure_peak);
}

// Fresh processes in turn: the 30-track run with its search, the same
// tracks on a side they all fit (no search), and --version.
void WholeProcess(benchmark::State& state) {
  const std::string search_keys = ThirtyTypedTracks("45");
  const std::string fit_keys = ThirtyTypedTracks("999");
  std::vector<double> search_us;
  std::vector<double> fit_us;
  std::vector<double> version_us;
  int turn = 0;
  for (auto _ : state) {
    auto search = [&] {
      const bench::ProcessRun run = RunBinary({}, search_keys);
      search_us.push_back(run.microseconds);
      return run.status == 0;
    };
    auto fit = [&] {
      const bench::ProcessRun run = RunBinary({}, fit_keys);
      fit_us.push_back(run.microseconds);
      return run.status == 0;
    };
    auto version = [&] {
      const bench::ProcessRun run = RunBinary({"--version"}, "");
      version_us.push_back(run.microseconds);
      return run.status == 0;
    };
    const std::function<bool()> order[3][3] = {{search, fit, version}, {fit, version, search}, {version, search, fit}};
    bool ended_well = true;
    for (const auto& run : order[turn++ % 3]) ended_well = run() && ended_well;
    if (!ended_well) {
      state.SkipWithError("a run of the binary did not end with status 0");
      break;
    }
  }
  // Peak memory from runs of their own (see RunBinary); 0 without /usr/bin/time.
  const bool can_measure = access(bench::kTimeProgram, X_OK) == 0;
  const long search_kb = can_measure ? RunBinary({}, search_keys, true).peak_kb : 0;
  const long fit_kb = can_measure ? RunBinary({}, fit_keys, true).peak_kb : 0;
  const long version_kb = can_measure ? RunBinary({"--version"}, "", true).peak_kb : 0;
  state.counters["run_us"] = Median(search_us);
  state.counters["no_search_us"] = Median(fit_us);
  state.counters["version_us"] = Median(version_us);
  state.counters["ratio"] = Median(search_us) / Median(version_us);
  state.counters["run_peak_kb"] = static_cast<double>(search_kb);
  state.counters["no_search_peak_kb"] = static_cast<double>(fit_kb);
  state.counters["version_peak_kb"] = static_cast<double>(version_kb);
}

// ---- The table ---------------------------------------------------------------------------

class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool seen = std::any_of(runs_.begin(), runs_.end(), [&](const auto& kept) { return kept.first == run.benchmark_name(); });
      if (!run.error_occurred && !seen) runs_.push_back({run.benchmark_name(), run.counters});
    }
  }

  void PrintTable(const std::map<std::string, std::string>& classes) const {
    std::printf("\n| class | n | product | bitset | meet in the middle | product / faster |\n|---|---|---|---|---|---|\n");
    for (const auto& [full_name, counters] : runs_) {
      if (!counters.count("product_us")) continue;
      const std::string name = full_name.substr(0, full_name.find("/min_time"));
      const auto at = classes.find(name);
      const double bits = counters.at("bitset_us");
      char bits_text[32] = "-";
      if (bits > 0) std::snprintf(bits_text, sizeof bits_text, "%.1f us", bits);
      std::printf("| %s | %s | %.1f us | %s | %.1f us | %.2f |\n", at == classes.end() ? name.c_str() : at->second.c_str(),
                  name.substr(name.rfind('/') + 1).c_str(), static_cast<double>(counters.at("product_us")), bits_text,
                  static_cast<double>(counters.at("mitm_us")), static_cast<double>(counters.at("ratio")));
    }
    for (const auto& [name, counters] : runs_) {
      if (!counters.count("version_us")) continue;
      std::printf(
          "\nWhole process, medians: 30-track batch run %.0f us, no search %.0f us, --version %.0f us; "
          "run / --version %.2f. Peak memory: run %.0f KB, no search %.0f KB, --version %.0f KB.\n",
          static_cast<double>(counters.at("run_us")), static_cast<double>(counters.at("no_search_us")),
          static_cast<double>(counters.at("version_us")), static_cast<double>(counters.at("ratio")),
          static_cast<double>(counters.at("run_peak_kb")), static_cast<double>(counters.at("no_search_peak_kb")),
          static_cast<double>(counters.at("version_peak_kb")));
    }
  }

 private:
  std::vector<std::pair<std::string, benchmark::UserCounters>> runs_;
};

}  // namespace
}  // namespace dubsort

int main(int argc, char** argv) {
  using namespace dubsort;
  std::map<std::string, std::string> class_of;  // benchmark name -> class
  int number = 0;
  for (const InstanceClass& instance_class : InstanceClasses()) {
    ++number;
    for (int n : {20, 24, 27, 30}) {
      const std::string name = "Classes/" + std::to_string(number) + "/" + std::to_string(n);
      class_of[name] = instance_class.name;
      const Instance instance = instance_class.make(n);
      benchmark::RegisterBenchmark(name.c_str(), [instance](benchmark::State& state) {
        CompareSearches(state, instance);
      })->Unit(benchmark::kMicrosecond)->MinTime(0.2);
    }
  }
  benchmark::RegisterBenchmark("Literal", Literal)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("WholeRunInProcess", WholeRunInProcess)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("WholeProcess", WholeProcess)->Unit(benchmark::kMicrosecond)->MinTime(2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable(class_of);
  benchmark::Shutdown();
  return 0;
}
