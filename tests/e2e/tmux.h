#pragma once

// tmux for the end-to-end tests: a private server per test, keys sent with
// send-keys, the pane read with capture-pane, tmux's own view of the terminal
// modes with display-message.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace dubsort::e2e {

inline bool HaveTmux() { return RunProcess({"tmux", "-V"}).status == 0; }

// One tmux server of our own (its socket named after this process, so that
// tests running side by side never meet), one pane, and a folder for what the
// pane's script leaves behind.
class TmuxPane {
 public:
  TmuxPane() {
    static int count = 0;
    name_ = "dubsort-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    char folder[] = "/tmp/dubsort-e2e-XXXXXX";
    if (mkdtemp(folder) != nullptr) folder_ = folder;
  }
  ~TmuxPane() {
    if (started_) {
      Tmux({"kill-server"});
      // tmux leaves its socket behind; the name is ours alone.
      const char* folder = std::getenv("TMUX_TMPDIR");
      const std::string socket = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/tmux-" +
                                 std::to_string(getuid()) + "/" + name_;
      unlink(socket.c_str());
    }
    if (!folder_.empty()) RunProcess({"rm", "-rf", folder_});
  }

  // Runs `command` (a shell command line) in a new pane of the given size,
  // between two `stty -g`, its status saved. The pane then stays as the
  // program left it until the server ends.
  bool RunInScript(const std::string& command, int columns = 80, int rows = 25, const std::string& env = {}) {
    std::ofstream script(folder_ + "/run.sh");
    script << "trap 'true' INT\n"  // the script itself lives on after Ctrl+C
           << "unset NO_COLOR DUBSORT_DUMP ESCDELAY\n"
           << "export LC_ALL=C.UTF-8\n"  // the screens as UTF-8, unless a test says otherwise
           << env << "\n"
           << "stty -g > " << folder_ << "/before\n"
           << command << "\n"
           << "echo $? > " << folder_ << "/status\n"
           << "stty -g > " << folder_ << "/after\n"
           << "tmux -L " << name_ << " wait-for -S done\n"
           << "exec tmux -L " << name_ << " wait-for never\n";
    script.close();
    return Start("sh " + folder_ + "/run.sh", columns, rows);
  }

  bool Start(const std::string& pane_command, int columns = 80, int rows = 25) {
    started_ = true;
    return RunProcess({"tmux", "-L", name_, "-f", "/dev/null", "new-session", "-d", "-x", std::to_string(columns),
                       "-y", std::to_string(rows), pane_command})
               .status == 0;
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> command = {"send-keys"};
    command.insert(command.end(), keys.begin(), keys.end());
    Tmux(command);
  }
  // Text typed as it is, not read as key names.
  void Type(const std::string& text) { Tmux({"send-keys", "-l", text}); }

  // The pane's rows, trailing blanks and trailing empty rows removed; with
  // `colours` tmux's SGR sequences are kept.
  std::string Pane(bool colours = false) {
    std::vector<std::string> command = {"capture-pane", "-p", "-J"};
    if (colours) command.push_back("-e");
    // The program writes every cell, blanks included, and tmux keeps them.
    std::string text;
    for (char c : Tmux(command).out) {
      if (c == '\n') {
        while (!text.empty() && text.back() == ' ') text.pop_back();
      }
      text += c;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
  }

  // Polls the pane until it shows `text` (or, with `whole`, is exactly
  // `text`); false at the deadline.
  bool WaitForPane(const std::string& text, bool whole = false, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return Eventually(
        [&] {
          const std::string pane = Pane();
          return whole ? pane == text : pane.find(text) != std::string::npos;
        },
        timeout, std::chrono::milliseconds(20));
  }

  // Waits for the script's signal that the program has ended.
  bool WaitForEnd() {
    const RunResult wait = RunProcess({"tmux", "-L", name_, "wait-for", "done"}, {}, {}, std::chrono::seconds(20));
    return !wait.timed_out && wait.status == 0;
  }

  bool WaitForFile(const std::string& file) {
    return Eventually([&] { return !File(file).empty(); }, std::chrono::seconds(10), std::chrono::milliseconds(20));
  }

  std::string File(const std::string& file) const {
    std::ifstream in(folder_ + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  std::string Display(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  RunResult Tmux(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"tmux", "-L", name_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcess(command);
  }

  const std::string& folder() const { return folder_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string folder_;
  bool started_ = false;
};

}  // namespace dubsort::e2e
