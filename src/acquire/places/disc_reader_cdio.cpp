#include "acquire/places/disc_reader.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/memory.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#ifdef __linux__
#include <linux/cdrom.h>
#endif

#include "formats/disc_table.h"
#include "formats/disc_layout.h"
#include "acquire/places/disc_table_reader.h"
#include "acquire/places/host_errors.h"
#include "formats/nrg_check.h"
#include "console/ascii.h"
#include "console/write_all.h"

namespace dubsort {
namespace {

// libcdio reports on stderr by default, which would land in the middle of
// the terminal screen; its failures reach us as results anyway.
void IgnoreLog(cdio_log_level_t, const char*) {}

struct CdioCloser {
  void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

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

// Titles and performers from the disc's CD-Text, where it has them; a track
// without a performer of its own has the album's.
void ReadCdText(CdIo_t* cdio, DiscTable& disc) {
  const cdtext_t* text = cdio_get_cdtext(cdio);
  if (!text) return;
  const char* album_performer = cdtext_get_const(text, CDTEXT_FIELD_PERFORMER, 0);
  for (DiscTrack& track : disc.tracks) {
    const auto number = static_cast<track_t>(track.number);
    const char* title = cdtext_get_const(text, CDTEXT_FIELD_TITLE, number);
    const char* performer = cdtext_get_const(text, CDTEXT_FIELD_PERFORMER, number);
    if (!performer) performer = album_performer;
    if (title) track.details.title = title;
    if (performer) track.details.artist = performer;
  }
}

// The starts, kinds and sessions of the tracks; FinishDiscTable gives the
// lengths, so that the last audio track of a first session ends at that
// session's lead-out rather than at the next session's data track.
int ReadTable(CdIo_t* cdio, DiscTable& disc) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return kDeviceFault;
  lsn_t last_session = 0;
  if (cdio_get_last_session(cdio, &last_session) != DRIVER_OP_SUCCESS) last_session = 0;
  DiscTable table;
  for (int number = first; number < first + count; ++number) {
    const auto track = static_cast<track_t>(number);
    const lsn_t start = cdio_get_track_lsn(cdio, track);
    if (start == CDIO_INVALID_LSN) return kDeviceFault;
    if (number > 99) continue;  // no file name for it
    const int session = last_session > 0 && start >= last_session ? 2 : 1;
    table.tracks.push_back({number, cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO, start, 0, session});
  }
  table.lead_out = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (table.lead_out == CDIO_INVALID_LSN) return kDeviceFault;
  // A table that cannot be right is never shown.
  if (FinishDiscTable(table)) return kUnknownMedium;
  disc = std::move(table);
  return 0;
}

// In a child process the library's assertions end the child, which refuses
// the disc, instead of going on into undefined behaviour.
void ExitOnAssertion(cdio_log_level_t level, const char*) {
  if (level == CDIO_LOG_ASSERT) _exit(kUnknownMedium);
}

// In this process (the fuzz target's) an assertion is a finding.
void AbortOnAssertion(cdio_log_level_t level, const char*) {
  if (level == CDIO_LOG_ASSERT) std::abort();
}

// Opens the drive or image and reads its table (and a drive's CD-Text).
// Returns 0 or the failure number.
int OpenAndRead(const std::string& place, driver_id_t driver, DiscTable& disc) {
  const CdioHandle cdio(cdio_open(place.c_str(), driver));
  if (!cdio) return driver == DRIVER_DEVICE ? kDeviceFault : kUnknownMedium;
  if (const int code = ReadTable(cdio.get(), disc)) return driver == DRIVER_DEVICE ? code : kUnknownMedium;
  if (driver == DRIVER_DEVICE) ReadCdText(cdio.get(), disc);
  return 0;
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

// Reads the pipe from the child until the child closes it, for at most
// kChildSeconds (a drive may take a few seconds to spin up). False when the
// time ran out or the pipe failed.
constexpr int kChildSeconds = 30;

bool ReadUntilEnd(int fd, std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// Reads the table in a child process that sends it back, so that neither
// an assertion in the library nor a crash in it reaches this process: the
// child's end gives `failure` instead.
int ReadInChild(const std::string& place, driver_id_t driver, int failure, DiscTable& disc) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return failure;
  const UniqueFd reading(ends[0]);
  const pid_t child = fork();
  if (child < 0) {
    close(ends[1]);
    return failure;
  }
  if (child == 0) {
    // The front end's handlers would give the terminal back on the child's
    // crash, under the running program's feet: the child dies plainly.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    close(ends[0]);
    // What the C library says when the library's heap breaks (a double
    // free) must not reach the terminal either.
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0 || dup2(nothing, STDOUT_FILENO) < 0 || dup2(nothing, STDERR_FILENO) < 0) _exit(failure);
    cdio_log_set_handler(ExitOnAssertion);
    DiscTable table;
    if (const int code = OpenAndRead(place, driver, table)) _exit(code);
    _exit(WriteAll(ends[1], TableBytes(table)) ? 0 : failure);
  }
  close(ends[1]);
  std::string bytes;
  const bool whole = ReadUntilEnd(reading.get(), bytes);
  // A child that loops in the library is ended here, not waited for.
  if (!whole) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!whole || !WIFEXITED(status)) return failure;
  const int code = WEXITSTATUS(status);
  if (code == kDeviceFault || code == kUnknownMedium) return code;
  return code == 0 && TableFromBytes(bytes, disc) ? 0 : failure;
}

// The structure check of a Nero image, from its size and its end.
int CheckNrgFile(const std::string& path) {
  const UniqueFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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
  cdio_log_set_handler(IgnoreLog);
  if (source == DiscSource::kImage) return ReadNrgTable(place, disc);
  if (const int code = ProbeDrive(place)) return code;
  return ReadInChild(place, DRIVER_DEVICE, kDeviceFault, disc);
}

}  // namespace

int ReadNrgTable(const std::string& path, DiscTable& disc) {
  if (const int code = CheckNrgFile(path)) return code;
  return ReadInChild(path, DRIVER_NRG, kUnknownMedium, disc);
}

int ReadNrgTableHere(const std::string& path, DiscTable& disc) {
  if (const int code = CheckNrgFile(path)) return code;
  cdio_log_set_handler(AbortOnAssertion);
  const int code = OpenAndRead(path, DRIVER_NRG, disc);
  cdio_log_set_handler(IgnoreLog);
  return code;
}

std::unique_ptr<PlaceReader> OpenDisc(const std::string& place, DiscSource source, int& code) {
  DiscTable disc;
  code = ReadDiscTable(place, source, disc);
  if (code != 0) return nullptr;
  return OpenDiscTable(std::move(disc));
}

std::string DefaultCdDrive() {
  cdio_log_set_handler(IgnoreLog);
  char* device = cdio_get_default_device(nullptr);
  std::string path = device ? device : "";
  cdio_free(device);
  return path;
}

bool HostReadsDiscs() { return true; }

}  // namespace dubsort
