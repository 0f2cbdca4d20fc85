#pragma once

// The TagLib module: the title and artist of the kinds of file whose tags
// neither the program's own readers nor their decoder read (MP4's item
// list, APE tags, ASF's fields, an ID3 chunk in WAV or AIFF). Tags only:
// no length comes from TagLib.

#include "modules/decoder_module.h"

#define DUBSORT_TAGLIB_ABI 1

// How TagLib is to read the file.
enum DubsortTagFormat {
  DUBSORT_TAGS_WAV = 1,
  DUBSORT_TAGS_AIFF,
  DUBSORT_TAGS_MP4,
  DUBSORT_TAGS_WAVPACK,
  DUBSORT_TAGS_APE,
  DUBSORT_TAGS_ASF,
};

struct DubsortTaglibModule {
  struct DubsortModuleHeader header;
  // Reads the tags of the file open on `fd` (from its start, whatever the
  // descriptor's position; the descriptor stays open) as a file of
  // `format`, giving each title and artist to `sink`. Returns 1, or 0 when
  // TagLib cannot read the file as that kind. Prints nothing.
  int (*read_tags)(int fd, int format, DubsortTagSink sink, void* context);
};
