#include "acquire/disc_reader.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/memory.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string_view>

#ifdef __linux__
#include <linux/cdrom.h>
#endif

#include "acquire/cd_track_records.h"
#include "acquire/host_errors.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

// libcdio reports on stderr by default, which would land in the middle of
// the terminal screen; its failures reach us as results anyway.
void IgnoreLog(cdio_log_level_t, const char*) {}

struct CdioCloser {
  void operator()(CdIo_t* cdio) const { cdio_destroy(cdio); }
};
using CdioHandle = std::unique_ptr<CdIo_t, CdioCloser>;

driver_id_t ImageDriver(std::string_view path) {
  if (EndsWithIgnoringCase(path, ".cue")) return DRIVER_BINCUE;
  if (EndsWithIgnoringCase(path, ".toc")) return DRIVER_CDRDAO;
  if (EndsWithIgnoringCase(path, ".nrg")) return DRIVER_NRG;
  return DRIVER_UNKNOWN;
}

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

int ReadTable(CdIo_t* cdio, DiscTable& disc) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return kDeviceFault;
  DiscTable table;
  for (int number = first; number < first + count; ++number) {
    const auto track = static_cast<track_t>(number);
    const lsn_t start = cdio_get_track_lsn(cdio, track);
    if (start == CDIO_INVALID_LSN) return kDeviceFault;
    if (number > 99) continue;  // no file name for it
    table.tracks.push_back({number, cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO, start,
                            static_cast<std::int32_t>(cdio_get_track_sec_count(cdio, track))});
  }
  table.lead_out = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (table.lead_out == CDIO_INVALID_LSN) return kDeviceFault;
  disc = std::move(table);
  return 0;
}

// Reads the table of contents through libcdio. Returns 0 or the failure
// number (see OpenDisc).
int ReadDiscTable(const std::string& place, DiscSource source, DiscTable& disc) {
  cdio_log_set_handler(IgnoreLog);
  CdioHandle cdio;
  if (source == DiscSource::kDevice) {
    if (const int code = ProbeDrive(place)) return code;
    cdio.reset(cdio_open(place.c_str(), DRIVER_DEVICE));
    if (!cdio) return kDeviceFault;
  } else {
    const driver_id_t driver = ImageDriver(place);
    if (driver == DRIVER_UNKNOWN) return kUnknownMedium;
    // A .cue whose .bin is missing or unreadable fails here as well.
    cdio.reset(cdio_open(place.c_str(), driver));
    if (!cdio) return kUnknownMedium;
  }
  const int code = ReadTable(cdio.get(), disc);
  return code != 0 && source == DiscSource::kImage ? kUnknownMedium : code;
}

class DiscReader : public PlaceReader {
 public:
  explicit DiscReader(DiscTable disc) : disc_(std::move(disc)) {}

  int ReadFile(const std::string& name, std::size_t count, std::string& bytes) override {
    const std::optional<std::string> file = DiscTrackFile(disc_, name);
    if (!file) return kFileAccess;
    bytes = file->substr(0, count);
    return 0;
  }

  // The table is read once, as the CD file system read it when the disc
  // went in; every track file after that comes from it.
  bool LooksAgainForEachReading() const override { return false; }

 private:
  DiscTable disc_;
};

}  // namespace

std::unique_ptr<PlaceReader> OpenDisc(const std::string& place, DiscSource source, int& code) {
  DiscTable disc;
  code = ReadDiscTable(place, source, disc);
  if (code != 0) return nullptr;
  return std::make_unique<DiscReader>(std::move(disc));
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
