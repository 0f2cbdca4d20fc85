// The planners' speed. Tracks of 2 to 7 minutes as read from a disc, five
// tables of each size, medians and the worst of them:
// - fill one (SearchSideOne with the bar, on a console that shows nothing) at
//   45, 60 and 99 rows, on a C120 side and on a side of half the total, with
//   the resident memory the search adds at its peak;
// - each fill mode and order (PlanSides) at 14, 30, 45, 60 and 99 rows, on
//   sides a little short of the total (the two sides hold 96 % of it) and in
//   the hard class (the total just above the two sides), on a plain tape and
//   with a leader of 5 s and gaps of 3 s; how many tables reach the 2 s
//   limit and give the best found.
// A table of the figures follows Google Benchmark's own.
//
//   build/bench/plan_bench
//   build/bench/plan_bench --benchmark_filter='Modes/both'

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "optimise/search.h"
#include "optimise/sides_plan.h"
#include "program/track_files.h"
#include "support/search_setup.h"

namespace dubsort {
namespace {

using bench::Clock;

constexpr int kTables = 5;

using bench::Median;
using bench::NoTrackFiles;
using bench::SilentFrontEnd;

using bench::Milliseconds;

// ---- Tables -----------------------------------------------------------------------------

std::vector<std::int64_t> RandomLengths(int count, int table) {
  std::mt19937_64 random(static_cast<std::uint64_t>(1000 * table + count));
  std::vector<std::int64_t> lengths;
  for (int i = 0; i < count; ++i) lengths.push_back(std::uniform_int_distribution<std::int64_t>(12000, 42000)(random));
  return lengths;
}

enum class SideClass { kC120, kHalf, kShort, kHard };

const char* Name(SideClass side) {
  switch (side) {
    case SideClass::kC120: return "C120 side";
    case SideClass::kHalf: return "side 1/2";
    case SideClass::kShort: return "sides a little short";
    case SideClass::kHard: return "hard";
  }
  return "";
}

// A side in seconds for the lengths on this tape.
float SideFor(const std::vector<std::int64_t>& lengths, const TapeModel& tape, SideClass side) {
  std::int64_t total = 0;
  for (const std::int64_t length : lengths) total += length + tape.gap;
  switch (side) {
    case SideClass::kC120: return 3600;
    case SideClass::kHalf: return static_cast<float>(total / 200);
    case SideClass::kShort: return static_cast<float>(total * 48 / 10000);
    case SideClass::kHard: return static_cast<float>(total / 200 - 1);
  }
  return 0;
}

// ---- Fill one ---------------------------------------------------------------------------

std::int64_t StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key)));
  }
  return -1;
}

// The resident memory a call adds at its peak: the kernel's high-water mark
// is set back to the current size first (5 to clear_refs), and read after.
// -1 where that cannot be done.
std::int64_t PeakAddedKb(const std::function<void()>& call) {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  const bool reset = static_cast<bool>(clear);
  const std::int64_t before = StatusKb("VmRSS:");
  call();
  return reset ? StatusKb("VmHWM:") - before : -1;
}

// One search of fill one, as the product runs it.
void SearchFillOne(int rows, SideClass side, int table) {
  SilentFrontEnd front_end;
  NoTrackFiles files;
  const std::vector<std::int64_t> lengths = RandomLengths(rows, table);
  std::vector<testing::TrackTime> tracks;
  for (const std::int64_t length : lengths) tracks.push_back(testing::FromHundredths(length));
  Console console(front_end);
  Program program{{}, console, files, {}};
  testing::PrepareSearch(program.state, tracks, 0, 2);
  program.state.TapeSeconds = SideFor(lengths, {}, side);
  SearchSideOne(program);
  benchmark::DoNotOptimize(program.wide_combination);
}

// The memory is measured in a fresh run of this program (`--peak ROWS SIDE
// TABLE`): in this one, memory freed by earlier searches is taken again
// without growing.
std::int64_t PeakInFreshProcess(int rows, SideClass side, int table) {
  char self[4096];
  const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  if (size <= 0) return -1;
  self[size] = '\0';
  const std::string command = std::string("'") + self + "' --peak " + std::to_string(rows) + " " +
                              std::to_string(static_cast<int>(side)) + " " + std::to_string(table);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  long long kb = -1;
  if (std::fscanf(pipe, "%lld", &kb) != 1) kb = -1;
  pclose(pipe);
  return kb;
}

void FillOne(benchmark::State& state, int rows, SideClass side) {
  std::vector<double> ms;
  for (auto _ : state) {
    for (int table = 1; table <= kTables; ++table) {
      const auto start = Clock::now();
      SearchFillOne(rows, side, table);
      ms.push_back(Milliseconds(Clock::now() - start));
    }
  }
  std::int64_t peak_kb = 0;
  for (int table = 1; table <= kTables; ++table) peak_kb = std::max(peak_kb, PeakInFreshProcess(rows, side, table));
  state.counters["median_ms"] = Median(ms);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  state.counters["peak_kb"] = static_cast<double>(peak_kb);
}

// ---- The modes ----------------------------------------------------------------------------

void Modes(benchmark::State& state, Fill fill, Order order, SideClass side, TapeModel tape, int rows) {
  std::vector<double> ms;
  int limited = 0;
  for (auto _ : state) {
    for (int table = 1; table <= kTables; ++table) {
      SidesRequest request;
      request.lengths = RandomLengths(rows, table);
      request.tape = tape;
      request.side_seconds = SideFor(request.lengths, tape, side);
      request.fill = fill;
      request.order = order;
      const auto start = Clock::now();
      const SidesPlan plan = PlanSides(request);
      ms.push_back(Milliseconds(Clock::now() - start));
      if (plan.end == PlanEnd::kBestFound) ++limited;
    }
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  state.counters["limited"] = static_cast<double>(limited) / static_cast<double>(state.iterations());
}

// ---- The table ------------------------------------------------------------------------------

class TableReporter : public benchmark::ConsoleReporter {
 public:
  explicit TableReporter(std::map<std::string, std::string> rows) : rows_(std::move(rows)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred) runs_.push_back({run.benchmark_name().substr(0, run.benchmark_name().find("/min_time")), run.counters});
    }
  }

  void PrintTable() const {
    std::printf("\n| planner | class | n | median | worst | peak memory or 2 s reached |\n|---|---|---|---|---|---|\n");
    for (const auto& [name, counters] : runs_) {
      const auto row = rows_.find(name);
      if (row == rows_.end()) continue;
      char last[48];
      if (counters.count("peak_kb")) {
        std::snprintf(last, sizeof last, "+%.1f MB", static_cast<double>(counters.at("peak_kb")) / 1024);
      } else {
        std::snprintf(last, sizeof last, "%.0f of %d", static_cast<double>(counters.at("limited")), kTables);
      }
      std::printf("| %s | %s | %.2f ms | %.2f ms | %s |\n", row->second.c_str(), name.substr(name.rfind('/') + 1).c_str(),
                  static_cast<double>(counters.at("median_ms")), static_cast<double>(counters.at("worst_ms")), last);
    }
  }

 private:
  std::map<std::string, std::string> rows_;  // benchmark name -> its planner and class
  std::vector<std::pair<std::string, benchmark::UserCounters>> runs_;
};

}  // namespace
}  // namespace dubsort

int main(int argc, char** argv) {
  using namespace dubsort;
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
    const int rows = std::atoi(argv[2]);
    const auto side = static_cast<SideClass>(std::atoi(argv[3]));
    const int table = std::atoi(argv[4]);
    std::printf("%lld\n", static_cast<long long>(PeakAddedKb([&] { SearchFillOne(rows, side, table); })));
    return 0;
  }
  std::map<std::string, std::string> rows;
  auto add = [&](const std::string& name, const std::string& row, std::function<void(benchmark::State&)> run) {
    rows[name] = row;
    benchmark::RegisterBenchmark(name.c_str(), std::move(run))->Unit(benchmark::kMillisecond)->MinTime(0.05);
  };
  for (const SideClass side : {SideClass::kC120, SideClass::kHalf}) {
    for (const int n : {45, 60, 99}) {
      add("FillOne/" + std::string(side == SideClass::kC120 ? "c120" : "half") + "/" + std::to_string(n),
          std::string("fill one (search) | ") + Name(side), [=](benchmark::State& state) { FillOne(state, n, side); });
    }
  }
  struct Mode {
    const char* name;
    Fill fill;
    Order order;
  };
  const Mode modes[] = {{"one", Fill::kOne, Order::kAny},        {"both", Fill::kBoth, Order::kAny},
                        {"balance", Fill::kBalance, Order::kAny}, {"one-keep", Fill::kOne, Order::kKeep},
                        {"both-keep", Fill::kBoth, Order::kKeep}, {"balance-keep", Fill::kBalance, Order::kKeep}};
  for (const Mode& mode : modes) {
    for (const bool gaps : {false, true}) {
      // Kept order plans one split: a leader and gaps change nothing there.
      if (gaps && mode.order == Order::kKeep) continue;
      const TapeModel tape = gaps ? TapeModel{500, 300} : TapeModel{};
      for (const SideClass side : {SideClass::kShort, SideClass::kHard}) {
        for (const int n : {14, 30, 45, 60, 99}) {
          const std::string name = std::string("Modes/") + mode.name + (gaps ? "-gaps/" : "/") +
                                   (side == SideClass::kShort ? "short/" : "hard/") + std::to_string(n);
          add(name, std::string(mode.name) + (gaps ? ", leader 5 s, gaps 3 s" : "") + " | " + Name(side),
              [=](benchmark::State& state) { Modes(state, mode.fill, mode.order, side, tape, n); });
        }
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter(rows);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
