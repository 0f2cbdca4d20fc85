// The subset search with the bar indicator, on a console whose front end
// shows nothing and never has a key waiting, against the literal search
// (every combination in order, float sums over the rows); and a whole run of
// 30 typed tracks in-process, from the first answer to the report.
//
//   build/bench/search_bench --benchmark_min_time=1

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "program/track_files.h"
#include "app/main_flow.h"
#include "console/script_front_end.h"
#include "optimise/search.h"
#include "support/literal_search.h"
#include "support/search_setup.h"

namespace dubsort {
namespace {

class SilentFrontEnd : public FrontEnd {
 public:
  std::string PollKey(const Screen&) override { return {}; }
  std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
  void Finish(const Screen&, int) override {}
};

class NoTrackFiles : public TrackFiles {
 public:
  int ReadStart(const std::string&, std::size_t, std::string&) override { return kFileAccess; }
};

// Tracks of 1 to 7 minutes read from a disc, and a side about a third of them.
std::vector<testing::TrackTime> RandomTracks(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  std::vector<testing::TrackTime> tracks;
  for (int i = 0; i < count; ++i) {
    tracks.push_back({static_cast<float>(std::uniform_int_distribution<int>(1, 7)(random)),
                      static_cast<float>(std::uniform_int_distribution<int>(0, 59)(random)),
                      static_cast<float>(std::uniform_int_distribution<int>(0, 99)(random))});
  }
  return tracks;
}

float SideFor(const std::vector<testing::TrackTime>& tracks) {
  double minutes = 0;
  for (const auto& t : tracks) minutes += t.minutes + t.seconds / 60;
  return static_cast<float>(static_cast<int>(minutes / 3));
}

template <typename Search>
void RunSearch(benchmark::State& state, const std::vector<testing::TrackTime>& tracks, float tape_minutes,
               Search search) {
  SilentFrontEnd front_end;
  NoTrackFiles files;
  for (auto _ : state) {
    Console console(front_end);
    Program program{{}, console, files, {}};
    testing::PrepareSearch(program.state, tracks, tape_minutes, 2);
    search(program);
    benchmark::DoNotOptimize(program.state.BestCombination);
  }
  state.counters["combinations"] = static_cast<double>(std::int64_t{1} << tracks.size());
}

void Product(benchmark::State& state) {
  const auto tracks = RandomTracks(static_cast<int>(state.range(0)));
  RunSearch(state, tracks, SideFor(tracks), SearchSideOne);
}

// Thirty tracks of 99:59: a side of half of them, so that many subsets fit
// and all subsets of a size have one total.
void ProductWorstCase(benchmark::State& state) {
  const std::vector<testing::TrackTime> tracks(30, {99, 59, 50});
  RunSearch(state, tracks, 1500, SearchSideOne);
}

void Literal(benchmark::State& state) {
  const auto tracks = RandomTracks(static_cast<int>(state.range(0)));
  RunSearch(state, tracks, SideFor(tracks), testing::LiteralSearchSideOne);
}

// RunProgram from the drive question to the report, 30 tracks typed in.
void WholeRunOfThirtyTracks(benchmark::State& state) {
  std::string keys = "0\r45\r";
  for (const auto& t : RandomTracks(30)) {
    char line[16];
    std::snprintf(line, sizeof line, "%d:%02d\r", static_cast<int>(t.minutes), static_cast<int>(t.seconds));
    keys += line;
  }
  keys += "\r\r";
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

BENCHMARK(Product)->Arg(20)->Arg(24)->Arg(25)->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(ProductWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(Literal)->Arg(20)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeRunOfThirtyTracks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dubsort

BENCHMARK_MAIN();
