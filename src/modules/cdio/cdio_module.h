#pragma once

// The libcdio module: the table of contents of a CD drive or a Nero image,
// and the system's default CD drive. The program loads it only in the child
// process that reads a disc, so that neither the library's crashes nor its
// assertions reach the program, and the program itself never links it.

#include "modules/module_abi.h"

#define DUBSORT_CDIO_ABI 1

// What read_disc opens.
enum DubsortCdioSource {
  DUBSORT_CDIO_DRIVE = 0,  // a CD drive, by its device node (its CD-Text is read too)
  DUBSORT_CDIO_NRG = 1,    // a Nero image
};

// read_disc's results.
enum DubsortCdioResult {
  DUBSORT_CDIO_READ = 0,        // the table was read
  DUBSORT_CDIO_NOT_OPENED = 1,  // the library could not open the place
  DUBSORT_CDIO_NO_TABLE = 2,    // it opened it but gave no usable table (no tracks, an invalid start)
};

// One track as the library gives it, every track of the disc in order.
struct DubsortCdioTrack {
  int number;
  int audio;           // 1 for an audio track
  int start;           // its first sector (LSN)
  int session;         // 2 from the disc's last session on, else 1
  const char* title;   // from CD-Text; null when there is none. Valid during the call only.
  const char* artist;  // the track's performer, else the disc's; null when there is none
};

// Where read_disc delivers the disc.
struct DubsortCdioDisc {
  void* context;
  void (*track)(void* context, const struct DubsortCdioTrack* track);
  int lead_out;  // set by read_disc: the lead-out's first sector
};

struct DubsortCdioModule {
  struct DubsortModuleHeader header;
  // Reads the table of contents of `place` (a DubsortCdioSource) into
  // `disc`; returns a DubsortCdioResult. The library's log is silenced; an
  // assertion it reports ends the process at once, by _exit with
  // `assertion_exit`, or by abort() when `assertion_exit` is negative (for
  // a fuzz target, to which an assertion is a finding).
  int (*read_disc)(const char* place, int source, int assertion_exit, struct DubsortCdioDisc* disc);
  // The system's default CD drive into `path` (`size` bytes with its end);
  // returns 0 when there is none or it does not fit, else 1.
  int (*default_drive)(char* path, int size);
};
