#pragma once

// Batch runs of the real binary: keys on standard input, the final screen
// from standard output. A run starts from the caller's environment without
// NO_COLOR and the program's own variables, so that no drive mapping or dump
// setting of the caller leaks in; a run past its deadline is killed and fails
// the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "support/expected_screens.h"

namespace dubsort::e2e {

// Every member has an initializer, as in ChildOptions.
struct BatchOptions {
  std::vector<std::string> arguments = {};  // after the program's name
  EnvChanges env = {};                      // made after the clean-up
  std::function<bool()> before_exec = {};   // as in ChildOptions
  std::chrono::milliseconds timeout = ChildOptions{}.timeout;
};

// Starts the binary with its standard input from a file holding `file_keys`
// when given, else from a pipe that ChildProcess::Write fills.
inline ChildProcess StartBatch(const BatchOptions& options = {},
                               std::optional<std::string> file_keys = std::nullopt,
                               const std::string& binary = BinaryPath()) {
  if (binary.empty()) ADD_FAILURE() << "DUBSORT_BINARY is not set";
  std::vector<std::string> argv = {binary};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  ChildOptions child{.env = {{"NO_COLOR", std::nullopt}},
                     .file_input = std::move(file_keys),
                     .before_exec = options.before_exec,
                     .timeout = options.timeout};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "DUBSORT_", 8) == 0) {
      child.env.emplace_back(std::string(*entry, std::strcspn(*entry, "=")), std::nullopt);
    }
  }
  child.env.insert(child.env.end(), options.env.begin(), options.env.end());
  return ChildProcess(argv, child);
}

// Ends the input and waits for the end of the run.
inline RunResult FinishBatch(ChildProcess& batch) {
  if (batch.pid() <= 0 && !BinaryPath().empty()) ADD_FAILURE() << "cannot start " << BinaryPath();
  RunResult run = batch.Finish();
  if (run.timed_out) ADD_FAILURE() << "dubsort did not end in its time and was killed";
  if (run.status == 127) ADD_FAILURE() << "cannot run " << BinaryPath();
  return run;
}

// A run with `keys` as its whole standard input, through a pipe; of
// `binary` when given.
inline RunResult RunBatch(const std::string& keys, const BatchOptions& options = {},
                          const std::string& binary = BinaryPath()) {
  ChildProcess batch = StartBatch(options, std::nullopt, binary);
  batch.Write(keys);
  return FinishBatch(batch);
}

// The same with standard input redirected from a file holding `keys`.
inline RunResult RunBatchFromFile(const std::string& keys, const BatchOptions& options = {}) {
  ChildProcess batch = StartBatch(options, keys);
  return FinishBatch(batch);
}

using testing::kBanner;
using testing::kTapeQuestion;

}  // namespace dubsort::e2e
