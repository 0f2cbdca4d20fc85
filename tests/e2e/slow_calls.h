#pragma once

// The real binary with shim/slow_calls.cpp preloaded: a call held where a
// test needs time to act on the process, and the process's number in a
// file once it is held there.

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "process.h"

namespace dubsort::e2e {

// `env` with the shim preloaded and its file of readiness at `ready`. The
// sanitizers' runtime then no longer comes first among the libraries, which
// it would refuse.
inline EnvChanges WithSlowCalls(EnvChanges env, const std::string& ready) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.emplace_back("LD_PRELOAD", DUBSORT_TEST_SLOW_CALLS);
  env.emplace_back("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  env.emplace_back("DUBSORT_SHIM_READY", ready);
  return env;
}

// The number of the process held, once it is: 0 when none is within `timeout`.
inline pid_t HeldProcess(const std::string& ready, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  pid_t pid = 0;
  Eventually(
      [&] {
        std::ifstream file(ready);
        return static_cast<bool>(file >> pid);
      },
      timeout, std::chrono::milliseconds(10));
  return pid;
}

}  // namespace dubsort::e2e
