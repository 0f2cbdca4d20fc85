#include "console/ending_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "console/terminal_signals.h"

namespace dubsort {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};

// A slot is filled while `used` is 0 and only then marked used, and marked
// unused before it is emptied, so that a handler never sees half of one.
struct FileSlot {
  volatile sig_atomic_t used = 0;
  int folder_fd = -1;
  char name[NAME_MAX + 1] = {};
};
struct ChildSlot {
  volatile sig_atomic_t used = 0;
  pid_t pid = 0;
};

// More than any run writes or waits for at once: a plan, or a side's
// recording with its sheet and playlist; one disc-reading child.
FileSlot g_files[16];
ChildSlot g_children[4];

// How many slots are used, and the handlers this file installed over (for
// as long as `installed`). Touched by the main flow only.
int g_registered = 0;
bool g_installed = false;
struct sigaction g_previous[std::size(kEndingSignals)];

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

void OnEndingSignal(int sig) {
  RunEndingCleanups();
  RaiseWithDefaultAction(sig);
}

// While a terminal is claimed, its handlers run the cleanups instead.
void Registered() {
  if (g_registered++ > 0 || g_installed || TerminalClaimed()) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
    // A signal ignored from the start (nohup) stays ignored.
    if (g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);
    sigaction(kEndingSignals[i], &action, nullptr);
  }
  g_installed = true;
}

// Handlers installed before a terminal was claimed are the ones it puts back
// when it is given back; they stay until then, harmless with nothing to undo.
void Unregistered() {
  if (--g_registered > 0 || !g_installed || TerminalClaimed()) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

template <typename Slot, std::size_t N>
int FreeSlot(Slot (&slots)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!slots[i].used) return static_cast<int>(i);
  }
  return -1;
}

// Whether `pid` is reaped (or was never ours to reap), waiting up to about a
// second for it.
bool Reap(pid_t pid) {
  const timespec pause{0, 10'000'000};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno != EINTR)) return true;
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t ending = EndingSet();
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool RemovedOnEnding::Watch(int folder_fd, const char* name) {
  Forget();
  const std::size_t length = std::strlen(name);
  const int slot = FreeSlot(g_files);
  if (slot < 0 || length >= sizeof g_files[0].name) return false;
  FileSlot& file = g_files[slot];
  file.folder_fd = folder_fd;
  std::memcpy(file.name, name, length + 1);
  file.used = 1;
  slot_ = slot;
  Registered();
  return true;
}

void RemovedOnEnding::Forget() {
  if (slot_ < 0) return;
  g_files[slot_].used = 0;
  slot_ = -1;
  Unregistered();
}

bool KilledOnEnding::Watch(pid_t child) {
  Forget();
  const int slot = FreeSlot(g_children);
  if (slot < 0) return false;
  g_children[slot].pid = child;
  g_children[slot].used = 1;
  slot_ = slot;
  Registered();
  return true;
}

void KilledOnEnding::Forget() {
  if (slot_ < 0) return;
  g_children[slot_].used = 0;
  slot_ = -1;
  Unregistered();
}

void RunEndingCleanups() {
  const int saved_errno = errno;
  for (ChildSlot& child : g_children) {
    if (child.used) kill(child.pid, SIGKILL);
  }
  for (FileSlot& file : g_files) {
    if (file.used) unlinkat(file.folder_fd, file.name, 0);
  }
  for (ChildSlot& child : g_children) {
    if (child.used && Reap(child.pid)) child.used = 0;
  }
  errno = saved_errno;
}

void RaiseWithDefaultAction(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace dubsort
