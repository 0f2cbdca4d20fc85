#include "modules/cdio/cdio_module.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/memory.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// What an assertion the library reports does. The log handler is handed
// nothing but the level and the text, so this is kept here, the module's
// one piece of state: set by read_disc for the time the library reads.
bool g_end_on_assertion = false;
int g_assertion_exit = 0;

// The library reports on stderr by default, which would land in the middle
// of the terminal screen; its failures reach the caller as results anyway.
void OnLog(cdio_log_level_t level, const char*) {
  if (level != CDIO_LOG_ASSERT || !g_end_on_assertion) return;
  if (g_assertion_exit < 0) std::abort();
  _exit(g_assertion_exit);
}

// Titles and performers from the disc's CD-Text, where it has them; a track
// without a performer of its own has the album's.
struct CdText {
  explicit CdText(CdIo_t* cdio, bool wanted) : text(wanted ? cdio_get_cdtext(cdio) : nullptr) {
    if (text) album_performer = cdtext_get_const(text, CDTEXT_FIELD_PERFORMER, 0);
  }
  const char* Get(cdtext_field_t field, int number) const {
    if (!text || number < 1 || number > 99) return nullptr;
    return cdtext_get_const(text, field, static_cast<track_t>(number));
  }

  const cdtext_t* text;
  const char* album_performer = nullptr;
};

int ReadTable(CdIo_t* cdio, bool cd_text, DubsortCdioDisc* disc) {
  const track_t first = cdio_get_first_track_num(cdio);
  const track_t count = cdio_get_num_tracks(cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return DUBSORT_CDIO_NO_TABLE;
  disc->lead_out = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
  if (disc->lead_out == CDIO_INVALID_LSN) return DUBSORT_CDIO_NO_TABLE;
  lsn_t last_session = 0;
  if (cdio_get_last_session(cdio, &last_session) != DRIVER_OP_SUCCESS) last_session = 0;
  const CdText text(cdio, cd_text);
  for (int number = first; number < first + count; ++number) {
    const auto track = static_cast<track_t>(number);
    DubsortCdioTrack entry{};
    entry.number = number;
    entry.start = cdio_get_track_lsn(cdio, track);
    if (entry.start == CDIO_INVALID_LSN) return DUBSORT_CDIO_NO_TABLE;
    entry.audio = cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO;
    entry.session = last_session > 0 && entry.start >= last_session ? 2 : 1;
    entry.title = text.Get(CDTEXT_FIELD_TITLE, number);
    entry.artist = text.Get(CDTEXT_FIELD_PERFORMER, number);
    if (!entry.artist) entry.artist = text.album_performer;
    disc->track(disc->context, &entry);
  }
  return DUBSORT_CDIO_READ;
}

int ReadDisc(const char* place, int source, int assertion_exit, DubsortCdioDisc* disc) {
  g_end_on_assertion = true;
  g_assertion_exit = assertion_exit;
  cdio_log_set_handler(OnLog);
  const bool drive = source == DUBSORT_CDIO_DRIVE;
  CdIo_t* cdio = cdio_open(place, drive ? DRIVER_DEVICE : DRIVER_NRG);
  const int result = cdio ? ReadTable(cdio, drive, disc) : DUBSORT_CDIO_NOT_OPENED;
  if (cdio) cdio_destroy(cdio);
  g_end_on_assertion = false;
  return result;
}

int DefaultDrive(char* path, int size) {
  cdio_log_set_handler(OnLog);
  char* device = cdio_get_default_device(nullptr);
  const bool fits = device != nullptr && std::strlen(device) < static_cast<std::size_t>(size);
  if (fits) std::strcpy(path, device);
  cdio_free(device);
  return fits ? 1 : 0;
}

}  // namespace

DUBSORT_MODULE_ENTRY const DubsortCdioModule dubsort_module = {{DUBSORT_CDIO_ABI, CDIO_VERSION}, ReadDisc,
                                                                DefaultDrive};
