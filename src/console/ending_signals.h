#pragma once

#include <signal.h>
#include <sys/types.h>

namespace dubsort {

// What must not outlive the process when an ending signal (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGABRT) ends it: a temporary file that would be left
// half written, a child process that would run on. While anything is
// registered, the signal first undoes it (the child is killed and reaped,
// the file removed) and then ends the process as its default action would.
// The terminal front end's handlers do that while a terminal is claimed
// (terminal_signals); otherwise handlers of this file's own do it, installed
// when the first thing is registered and put back when the last is
// forgotten. A registration made while a terminal is claimed relies on the
// terminal's handlers, so it ends before the terminal is given back.
//
// The registrations are slots of small fixed tables, the one such state of
// this file: a handler is handed nothing but the signal's number and can
// allocate nothing.

// Holds the ending signals back while it lives, so that a file is created
// and registered (or renamed and forgotten, a child forked and registered)
// with no signal in between.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The file `name` in the folder open as `folder_fd` (which stays open
// meanwhile), removed if an ending signal comes before Forget.
class RemovedOnEnding {
 public:
  RemovedOnEnding() = default;
  ~RemovedOnEnding() { Forget(); }
  RemovedOnEnding(const RemovedOnEnding&) = delete;
  RemovedOnEnding& operator=(const RemovedOnEnding&) = delete;

  // False when every slot is taken or the name is longer than a file's
  // name can be; nothing is registered then.
  bool Watch(int folder_fd, const char* name);
  void Forget();

 private:
  int slot_ = -1;
};

// A child process, killed (SIGKILL) and reaped if an ending signal comes
// before Forget. Forget it before reaping it yourself, so that its number
// cannot meanwhile go to another process: wait for its end with WNOWAIT,
// forget it, then reap it.
class KilledOnEnding {
 public:
  KilledOnEnding() = default;
  ~KilledOnEnding() { Forget(); }
  KilledOnEnding(const KilledOnEnding&) = delete;
  KilledOnEnding& operator=(const KilledOnEnding&) = delete;

  // False when every slot is taken.
  bool Watch(pid_t child);
  void Forget();

 private:
  int slot_ = -1;
};

// Undoes everything registered: every child killed, every file removed,
// then each child reaped (waiting a second at most for one that cannot die
// at once, as in a drive's ioctl). Async-signal-safe: for the handlers.
void RunEndingCleanups();

// Ends the process by `sig` as its default action would: the handler set
// back to the default, the signal unblocked and raised. A stop (SIGTSTP)
// returns once the process is continued. Async-signal-safe.
void RaiseWithDefaultAction(int sig);

}  // namespace dubsort
