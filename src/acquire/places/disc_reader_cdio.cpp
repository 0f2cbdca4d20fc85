// The disc reader of a build with libcdio, which runs in a child process
// that loads the libcdio module (modules/cdio): the program itself never
// links the library, and neither the library's crashes nor its assertions
// reach it.
#include "acquire/places/disc_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#ifdef __linux__
#include <linux/cdrom.h>
#endif

#include "acquire/places/disc_table_reader.h"
#include "acquire/places/host_errors.h"
#include "console/ending_signals.h"
#include "console/write_all.h"
#include "formats/disc_layout.h"
#include "formats/disc_table.h"
#include "formats/nrg_check.h"
#include "modules/cdio/cdio_module.h"
#include "modules/module_loader.h"

namespace dubsort {
namespace {

constexpr ModuleName kCdioModule{"cdio", "libcdio", "libcdio-dev", DUBSORT_CDIO_ABI};

// The end of a child that could not load the module; its bytes are the reason.
constexpr int kNoModule = kUnknownUnit;
// The end of a child that ran out of descriptors or memory before it could
// start; its bytes are the line for the user. No failure number, and not 1,
// which a sanitizer's report ends a process with.
constexpr int kMachineFailed = 99;

// Asks the drive itself whether it holds a disc before libcdio opens it:
// libcdio only says that it failed, not why, and the user needs to hear
// "not ready" for an empty drive.
int ProbeDrive(const std::string& device) {
  const int fd = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kPathNotFound : CodeForHostError(errno);
  int code = 0;
#ifdef __linux__
  const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
  if (status < 0) {
    // A device that does not know the CD requests is some other unit.
    code = errno == ENOTTY || errno == EINVAL ? kUnknownUnit : CodeForHostError(errno);
  } else if (status == CDS_NO_DISC || status == CDS_TRAY_OPEN || status == CDS_DRIVE_NOT_READY) {
    code = kDriveNotReady;
  }
#endif
  close(fd);
  return code;
}

// The table in a pipe: the track count and the lead-out, then each track's
// number, kind, start, length and session as 32-bit words, and its title
// and artist, each a length and its bytes.
void PutWord(std::string& bytes, std::int32_t word) { bytes.append(reinterpret_cast<const char*>(&word), sizeof word); }

std::string TableBytes(const DiscTable& disc) {
  std::string bytes;
  PutWord(bytes, static_cast<std::int32_t>(disc.tracks.size()));
  PutWord(bytes, disc.lead_out);
  for (const DiscTrack& track : disc.tracks) {
    for (std::int32_t word : {track.number, track.audio ? 1 : 0, track.start, track.length, track.session}) {
      PutWord(bytes, word);
    }
    for (const std::string* text : {&track.details.title, &track.details.artist}) {
      PutWord(bytes, static_cast<std::int32_t>(text->size()));
      bytes += *text;
    }
  }
  return bytes;
}

class TableReader {
 public:
  explicit TableReader(std::string_view bytes) : bytes_(bytes) {}
  bool Word(std::int32_t& word) {
    if (bytes_.size() < sizeof word) return false;
    std::memcpy(&word, bytes_.data(), sizeof word);
    bytes_.remove_prefix(sizeof word);
    return true;
  }
  bool Text(std::string& text) {
    std::int32_t size = 0;
    if (!Word(size) || size < 0 || static_cast<std::size_t>(size) > bytes_.size()) return false;
    text = std::string(bytes_.substr(0, static_cast<std::size_t>(size)));
    bytes_.remove_prefix(static_cast<std::size_t>(size));
    return true;
  }
  bool AtEnd() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

bool TableFromBytes(std::string_view bytes, DiscTable& disc) {
  TableReader reader(bytes);
  std::int32_t count = 0;
  DiscTable table;
  if (!reader.Word(count) || count < 1 || count > 99 || !reader.Word(table.lead_out)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    DiscTrack track;
    std::int32_t audio = 0;
    if (!reader.Word(track.number) || !reader.Word(audio) || !reader.Word(track.start) || !reader.Word(track.length) ||
        !reader.Word(track.session) || !reader.Text(track.details.title) || !reader.Text(track.details.artist)) {
      return false;
    }
    track.audio = audio != 0;
    table.tracks.push_back(std::move(track));
  }
  if (!reader.AtEnd()) return false;
  disc = std::move(table);
  return true;
}

// The table as the module delivers it, tracks beyond 99 left out (no file
// name for them); FinishDiscTable gives the lengths, so that the last audio
// track of a first session ends at that session's lead-out rather than at
// the next session's data track.
void AddTrack(void* context, const DubsortCdioTrack* track) {
  if (track->number > 99) return;
  DiscTrack entry{track->number, track->audio != 0, track->start, 0, track->session};
  if (track->title) entry.details.title = track->title;
  if (track->artist) entry.details.artist = track->artist;
  static_cast<DiscTable*>(context)->tracks.push_back(std::move(entry));
}

// Reads the table of contents of a drive or a Nero image through the module.
// Returns 0 or the failure number: a drive that gives no table has failed
// (57), an image that gives none is of a kind the library cannot read (72),
// and a table that cannot be right is never shown (72).
int ReadWithModule(const DubsortCdioModule& cdio, const std::string& place, int source, int assertion_exit,
                   DiscTable& disc) {
  DiscTable table;
  DubsortCdioDisc delivered{&table, AddTrack, 0};
  const int result = cdio.read_disc(place.c_str(), source, assertion_exit, &delivered);
  if (result != DUBSORT_CDIO_READ) return source == DUBSORT_CDIO_DRIVE ? kDeviceFault : kUnknownMedium;
  table.lead_out = delivered.lead_out;
  if (FinishDiscTable(table)) return kUnknownMedium;
  disc = std::move(table);
  return 0;
}

// The module in the child; nothing, with the reason in `reason`, when it
// cannot be loaded.
const DubsortCdioModule* LoadCdio(std::string& reason) {
  return LoadModuleTable<DubsortCdioModule>(kCdioModule, reason);
}

// How long the child may take: a drive may need a few seconds to spin up.
// Counted in time the child could run: when the whole job is stopped
// (Ctrl+Z), the stop does not count. The wait is cut into slices; a slice
// that took far longer than asked was a stop, and counts for no more than
// a slice and a half.
constexpr std::chrono::milliseconds kChildTime = std::chrono::seconds(30);
constexpr std::chrono::milliseconds kSlice{200};

// Reads the pipe from the child until the child closes it; false when the
// child's time ran out or the pipe failed.
bool ReadUntilEnd(int fd, std::string& bytes) {
  using Clock = std::chrono::steady_clock;
  Clock::duration ran{};
  Clock::time_point last = Clock::now();
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(kChildTime - ran);
    if (left.count() <= 0) return false;
    const auto slice = std::min(left, kSlice);
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(slice.count()));
    const Clock::time_point now = Clock::now();
    ran += std::min<Clock::duration>(now - last, slice + kSlice / 2);
    last = now;
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return false;
    if (polled == 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// What a child runs: fills the bytes to send back and gives its number.
using ChildWork = std::function<int(std::string& bytes)>;

[[noreturn]] void BeChild(int read_fd, int write_fd, pid_t parent, int failure, const ChildWork& work) {
  // The front end's handlers would give the terminal back on the child's
  // crash, under the running program's feet: the child dies plainly. And it
  // dies with the program, whatever ends that.
  for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(failure);
  close(read_fd);
  // What the C library says when the library's heap breaks (a double free)
  // must not reach the terminal either.
  const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) {
    const Refusal shortage = MachineFailure(errno);
    _exit(shortage && WriteAll(write_fd, shortage.text) ? kMachineFailed : failure);
  }
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (dup2(nothing, fd) < 0) _exit(failure);
  }
  close(nothing);
  std::string bytes;
  const int code = work(bytes);
  _exit(WriteAll(write_fd, bytes) ? code : failure);
}

// Runs `work` in a child process that sends back its bytes, so that neither
// an assertion in the library nor a crash in it reaches this process: a
// child that crashes or runs out of time (it is then killed) gives
// `failure`; one short of descriptors or memory, a HostFailure. An ending signal meanwhile kills and reaps the child
// (ending_signals.h); the child dies with this process in any case.
int RunInChild(const ChildWork& work, int failure, std::string& bytes) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    ThrowIfMachineFailure(errno);
    return failure;
  }
  const UniqueFd reading(ends[0]);
  const pid_t parent = getpid();
  KilledOnEnding watch;
  pid_t child = -1;
  {
    const EndingSignalsHeld held;
    child = fork();
    if (child > 0) watch.Watch(child);
  }
  if (child == 0) BeChild(ends[0], ends[1], parent, failure, work);
  const int fork_error = errno;
  close(ends[1]);
  if (child < 0) {
    if (fork_error == EAGAIN) throw HostFailure{Refuse(kDeviceFault, "cannot read: too many processes")};
    ThrowIfMachineFailure(fork_error);
    return failure;
  }
  const bool whole = ReadUntilEnd(reading.get(), bytes);
  // A child that loops in the library is ended here, not waited for.
  if (!whole) kill(child, SIGKILL);
  // Forgotten before it is reaped, so that the ending signals' handlers
  // never kill a process that took its number meanwhile.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  watch.Forget();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!whole || !WIFEXITED(status)) return failure;
  if (WEXITSTATUS(status) == kMachineFailed && !bytes.empty()) throw HostFailure{Refuse(kDeviceFault, bytes)};
  return WEXITSTATUS(status);
}

// Reads the table of contents in the child. Returns 0 or the failure
// number; a module that cannot be loaded is this machine's failure, with
// the number a build without libcdio gives.
int ReadInChild(const std::string& place, int source, int failure, DiscTable& disc) {
  std::string bytes;
  const int code = RunInChild(
      [&](std::string& sent) {
        const DubsortCdioModule* cdio = LoadCdio(sent);
        if (!cdio) return kNoModule;
        DiscTable table;
        const int read = ReadWithModule(*cdio, place, source, kUnknownMedium, table);
        if (read == 0) sent = TableBytes(table);
        return read;
      },
      failure, bytes);
  if (code == kNoModule) throw HostFailure{Refuse(kUnknownUnit, bytes)};
  if (code == kDeviceFault || code == kUnknownMedium) return code;
  return code == 0 && TableFromBytes(bytes, disc) ? 0 : failure;
}

// The structure check of a Nero image, from its size and its end.
int CheckNrgFile(const std::string& path) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) ThrowIfMachineFailure(errno);
  if (fd.get() < 0) return kUnknownMedium;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return kUnknownMedium;
  const auto size = static_cast<std::int64_t>(info.st_size);
  std::string tail(static_cast<std::size_t>(std::min<std::int64_t>(size, kNrgTailBytes)), '\0');
  const ssize_t got = pread(fd.get(), tail.data(), tail.size(), size - static_cast<std::int64_t>(tail.size()));
  if (got != static_cast<ssize_t>(tail.size())) return kUnknownMedium;
  return CheckNrgStructure(size, tail).code;
}

// Reads the table of contents through libcdio. Returns 0 or the failure
// number (see OpenDisc).
int ReadDiscTable(const std::string& place, DiscSource source, DiscTable& disc) {
  if (source == DiscSource::kImage) return ReadNrgTable(place, disc);
  if (const int code = ProbeDrive(place)) return code;
  return ReadInChild(place, DUBSORT_CDIO_DRIVE, kDeviceFault, disc);
}

}  // namespace

int ReadNrgTable(const std::string& path, DiscTable& disc) {
  if (const int code = CheckNrgFile(path)) return code;
  return ReadInChild(path, DUBSORT_CDIO_NRG, kUnknownMedium, disc);
}

int ReadNrgTableHere(const std::string& path, DiscTable& disc) {
  if (const int code = CheckNrgFile(path)) return code;
  std::string reason;
  const DubsortCdioModule* cdio = LoadCdio(reason);
  if (!cdio) return kUnknownMedium;
  return ReadWithModule(*cdio, path, DUBSORT_CDIO_NRG, -1, disc);
}

std::unique_ptr<PlaceReader> OpenDisc(const std::string& place, DiscSource source, int& code) {
  DiscTable disc;
  code = ReadDiscTable(place, source, disc);
  if (code != 0) return nullptr;
  // Its lengths come from libcdio's table of contents alone.
  for (DiscTrack& track : disc.tracks) {
    track.details.without_audio = source == DiscSource::kDevice ? "a CD drive: rip it first"
                                                                : "a Nero image: convert it to a cue sheet first";
  }
  return OpenDiscTable(std::move(disc));
}

std::string DefaultCdDrive() {
  std::string bytes;
  const int code = RunInChild(
      [](std::string& sent) {
        const DubsortCdioModule* cdio = LoadCdio(sent);
        if (!cdio) return kNoModule;
        char path[4096];
        if (cdio->default_drive(path, sizeof path)) sent = path;
        return 0;
      },
      kDeviceFault, bytes);
  if (code == kNoModule) throw HostFailure{Refuse(kPathNotFound, bytes)};
  return code == 0 ? bytes : std::string();
}

bool HostReadsDiscs() { return true; }

}  // namespace dubsort
