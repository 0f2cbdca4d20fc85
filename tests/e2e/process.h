#pragma once

// Running programs (the real binary, tmux, a shell) from the end-to-end
// tests: fork and exec with standard input from a pipe or a file, the outputs
// collected while the child runs, and a deadline after which the child is
// killed, so that a hanging program fails a test instead of hanging it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace dubsort::e2e {

// Whether the binary runs under AddressSanitizer (and the
// UndefinedBehaviorSanitizer that comes with it here): it is built with the
// same flags as the tests.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct RunResult {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Environment changes for the child, in order: a value sets the variable, no
// value removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The status of a child whose before_exec hook refused to go on.
constexpr int kBeforeExecFailed = 125;

// Every member has an initializer, so that a designated initializer may leave
// any of them out without a warning.
struct ChildOptions {
  EnvChanges env = {};
  // Standard input from a file holding these bytes, instead of a pipe that
  // Write() fills while the child runs.
  std::optional<std::string> file_input = {};
  // Runs in the child once its standard streams are in place, just before
  // exec; false ends the child with kBeforeExecFailed.
  std::function<bool()> before_exec = {};
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
};

// One child, started at construction. Input and outputs move in one poll
// loop, so neither side can fill a pipe and wait for the other, however
// large the input; a child still running at destruction is killed.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {})
      : deadline_(std::chrono::steady_clock::now() + options.timeout) {
    if (argv.empty() || argv[0].empty()) return;
    std::vector<std::string> environment = Environment(options.env);
    std::vector<char*> args, envp;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (std::string& entry : environment) envp.push_back(entry.data());
    args.push_back(nullptr);
    envp.push_back(nullptr);
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (options.file_input) {
      in[0] = InputFile(*options.file_input);
    } else if (pipe2(in, O_CLOEXEC) != 0) {
      in[0] = -1;
    }
    if (in[0] >= 0 && pipe2(out, O_CLOEXEC) == 0 && pipe2(err, O_CLOEXEC) == 0) {
      // The child may end without reading all its input: a write then fails
      // with EPIPE instead of ending the test.
      signal(SIGPIPE, SIG_IGN);
      pid_ = fork();
      if (pid_ == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0) _exit(127);
        if (options.before_exec && !options.before_exec()) _exit(kBeforeExecFailed);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
      }
    }
    for (int fd : {in[0], out[1], err[1]}) {
      if (fd >= 0) close(fd);
    }
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    if (pid_ < 0) CloseAll();
    if (in_ >= 0) fcntl(in_, F_SETFL, O_NONBLOCK);
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseAll();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // All of `bytes` into the input pipe; false when the child has stopped
  // reading or the deadline has passed.
  bool Write(std::string_view bytes) { return in_ >= 0 && Pump(bytes, false) && bytes.empty(); }

  // The bytes written that the child has not read yet.
  int UnreadInput() const {
    int unread = 0;
    return in_ >= 0 && ioctl(in_, FIONREAD, &unread) == 0 ? unread : 0;
  }

  // Ends the input, collects the outputs and waits for the child's end; at
  // the deadline the child is killed.
  RunResult Finish() {
    RunResult result;
    if (pid_ <= 0) return result;
    if (in_ >= 0) close(in_);
    in_ = -1;
    std::string_view no_input;
    result.timed_out = !Pump(no_input, true);
    int wait_status = 0;
    while (!result.timed_out && waitpid(pid_, &wait_status, WNOHANG) == 0) {
      result.timed_out = std::chrono::steady_clock::now() > deadline_;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (result.timed_out) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wait_status, 0);
    }
    pid_ = -1;
    CloseAll();
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.out = std::move(out_text_);
    result.err = std::move(err_text_);
    return result;
  }

 private:
  // The caller's environment with `changes` made, as exec wants it.
  static std::vector<std::string> Environment(const EnvChanges& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    for (const auto& [name, value] : changes) {
      std::erase_if(environment, [&name](const std::string& entry) {
        return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
      });
      if (value) environment.push_back(name + "=" + *value);
    }
    return environment;
  }

  // A file holding `bytes`, open for reading from its start; unlinked at
  // once, so nothing is left behind.
  static int InputFile(const std::string& bytes) {
    char name[] = "/tmp/dubsort-e2e-input-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0) return -1;
    unlink(name);
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
  }

  // Reads the outputs and writes `input` until it is all written (or the
  // child stops reading) and, with `to_the_end`, until both outputs are
  // closed; false when the deadline comes first.
  bool Pump(std::string_view& input, bool to_the_end) {
    for (;;) {
      const bool writing = in_ >= 0 && !input.empty();
      if (!writing && (!to_the_end || (out_ < 0 && err_ < 0))) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {writing ? in_ : -1, POLLOUT, 0}};
      if (poll(fds, 3, static_cast<int>(left.count())) < 0) continue;
      for (int i = 0; i < 2; ++i) {
        int& fd = i == 0 ? out_ : err_;
        if (fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
          (i == 0 ? out_text_ : err_text_).append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          close(fd);
          fd = -1;
        }
      }
      if (writing && fds[2].revents != 0) {
        const ssize_t n = write(in_, input.data(), input.size());
        if (n > 0) {
          input.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
          close(in_);
          in_ = -1;
        }
      }
    }
  }

  void CloseAll() {
    for (int* fd : {&in_, &out_, &err_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_text_;
  std::string err_text_;
};

// Asks `condition` until it holds (true) or `timeout` has passed (false),
// `interval` apart; it is asked once more at the deadline, and at least once.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::chrono::milliseconds interval = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (interval.count() > 0) std::this_thread::sleep_for(interval);
  }
}

// The state letter of /proc/PID/stat ('S' asleep, as in a read; 'T'
// stopped), or 0 when the process is gone.
inline char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() ? text[name_end + 2] : 0;
}

// `argv` run to its end with `input` as its whole standard input.
inline RunResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {},
                            const EnvChanges& env = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  ChildProcess child(argv, {.env = env, .timeout = timeout});
  child.Write(input);
  return child.Finish();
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
