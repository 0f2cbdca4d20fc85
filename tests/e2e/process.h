#pragma once

// Running the real binary (and tmux) from the end-to-end tests: fork and
// exec with the input on a pipe, the outputs collected, and a deadline after
// which the child is killed, so that a hanging program fails a test instead
// of hanging it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dubsort::e2e {

struct RunResult {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Environment changes for the child: a value sets the variable, no value
// removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline RunResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {},
                            const EnvChanges& env = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  RunResult result;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (const auto& [name, value] : env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The child may end without reading all its input.
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  int in_fd = in[1];
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int open_outputs = 2;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (open_outputs > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(fds, 3, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        (i == 0 ? out[0] : err[0]) = -1;
        --open_outputs;
      }
    }
    if (in_fd >= 0 && fds[2].revents != 0) {
      const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  for (int fd : {in_fd, out[0], err[0]}) {
    if (fd >= 0) close(fd);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

// `text` without its SGR sequences (ESC [ digits and semicolons m).
inline std::string StripSgr(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
      if (end < text.size() && text[end] == 'm') {
        i = end;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

// The parameters of every SGR sequence in `text`, in order, each with the
// offset just past its sequence.
inline std::vector<std::pair<std::size_t, std::vector<int>>> SgrParameters(const std::string& text) {
  std::vector<std::pair<std::size_t, std::vector<int>>> all;
  for (std::size_t i = text.find("\x1b["); i != std::string::npos; i = text.find("\x1b[", i + 1)) {
    std::vector<int> parameters(1, 0);
    std::size_t end = i + 2;
    for (; end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';'); ++end) {
      if (text[end] == ';') {
        parameters.push_back(0);
      } else {
        parameters.back() = parameters.back() * 10 + (text[end] - '0');
      }
    }
    if (end < text.size() && text[end] == 'm') all.emplace_back(end + 1, parameters);
  }
  return all;
}

// The program under test, from DUBSORT_BINARY (set by CTest); empty when unset.
inline std::string BinaryPath() {
  const char* path = std::getenv("DUBSORT_BINARY");
  return path != nullptr ? path : "";
}

}  // namespace dubsort::e2e
