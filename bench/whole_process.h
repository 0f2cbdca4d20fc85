#pragma once

// Whole processes for the benchmarks: a program started with its input on a
// pipe and its output thrown away, timed from the spawn to its end, and,
// where asked, its peak resident memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "timing.h"

extern char** environ;

namespace dubsort::bench {


struct ProcessRun {
  double microseconds = 0;
  long peak_kb = 0;  // the child's peak resident memory, where measured
  int status = -1;
};

inline constexpr char kTimeProgram[] = "/usr/bin/time";  // Debian package time

// Runs `argv` with `input` on its standard input (a pipe) and `env` added to
// this process's environment. With `measure_peak` the child is run under
// /usr/bin/time: one spawned from here would carry this process's own peak
// memory into its figure (the kernel keeps the larger one across exec).
inline ProcessRun RunProcess(std::vector<std::string> argv, const std::string& input,
                             const std::vector<std::string>& env = {}, bool measure_peak = false) {
  ProcessRun run;
  int pipe_ends[2];
  if (argv.empty() || pipe(pipe_ends) != 0) return run;
  // The input fits in the pipe, so it is all written before the child starts.
  const bool written = write(pipe_ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(pipe_ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string peak_file = "/tmp/dubsort_bench_peak_" + std::to_string(getpid());
  if (measure_peak) argv.insert(argv.begin(), {kTimeProgram, "-f", "%M", "-o", peak_file});
  std::vector<char*> args;
  for (std::string& argument : argv) args.push_back(argument.data());
  args.push_back(nullptr);
  std::vector<std::string> environment(env);
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (written && posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.microseconds = Microseconds(Clock::now() - start);
      run.peak_kb = usage.ru_maxrss;
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  if (measure_peak) {
    run.peak_kb = 0;
    if (std::FILE* file = std::fopen(peak_file.c_str(), "r")) {
      if (std::fscanf(file, "%ld", &run.peak_kb) != 1) run.peak_kb = 0;
      std::fclose(file);
    }
    std::remove(peak_file.c_str());
  }
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[0]);
  return run;
}

}  // namespace dubsort::bench
