#pragma once

// The end of a benchmark program whose reporter prints a table of its own
// after Google Benchmark's output.

#include <benchmark/benchmark.h>

namespace dubsort::bench {

// Runs the benchmarks the command line picks with a `Reporter` (a console
// reporter with PrintTable); the program's exit status.
template <typename Reporter>
int RunWithTable(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}

}  // namespace dubsort::bench
