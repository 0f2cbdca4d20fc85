#pragma once

// The table every decoder module exports (libsndfile, libmpg123, libFLAC,
// FFmpeg): one stream of audio read from a descriptor the program opened,
// for the lengths of the tracks and for whatever later decodes them.
//
// The program opens the file itself (a regular file, after its own checks)
// and hands the descriptor over: a module reads it from its start, never
// closes it and never opens a path. A stream is then
//
//   open    the format: rate, channels and the exact frame count where the
//           container or a scan of it states it, -1 where only a full decode
//           can tell (a FLAC whose STREAMINFO says 0, a container whose
//           timestamps are coarser than a sample, a stream cut short);
//   read    interleaved 32-bit float PCM, full scale -1 to 1, `frames` sample
//           frames at the most; 0 at the end; -1 on an error. With `pcm`
//           NULL the frames are counted and dropped, which a module may do
//           without decoding where it can count exactly all the same;
//   seek    to a sample frame from the start (exact: a module that cannot
//           seek a stream exactly decodes up to the frame);
//   tags    the title and artist the stream's own tags give, where the
//           library reads tags (NULL otherwise);
//   close   frees everything of the stream; the descriptor stays open.
//
// A frame is one sample of every channel. Positions and counts are what a
// player plays: the encoder's delay and padding are removed where the file
// says how much (a LAME header, an MP4 edit list, Opus's pre-skip), so the
// frames read add up to the exact count. An error is one line of text for
// the user in the caller's DubsortDecoderError, in the module's words (no
// file name: the program adds it), and the stream is not to be read on.
// A module never writes to the terminal; its library's messages are
// silenced or turned into that text. One stream is used by one thread.

#include <stddef.h>

#include "modules/module_abi.h"

#define DUBSORT_DECODER_ABI 1

struct DubsortDecoderError {
  char text[256];
};

struct DubsortAudioFormat {
  int rate;            // sample frames per second
  int channels;
  long long frames;    // the exact count, or -1 when only a full decode tells
};

enum { DUBSORT_TAG_TITLE = 1, DUBSORT_TAG_ARTIST = 2 };

// Called once for each tag found: `text` is UTF-8, `length` bytes, not
// NUL-terminated, valid during the call only.
typedef void (*DubsortTagSink)(void* context, int field, const char* text, size_t length);

struct DubsortAudioStream;  // the module's own

struct DubsortDecoderModule {
  struct DubsortModuleHeader header;
  struct DubsortAudioStream* (*open)(int fd, struct DubsortAudioFormat* format, struct DubsortDecoderError* error);
  long (*read)(struct DubsortAudioStream* stream, float* pcm, long frames, struct DubsortDecoderError* error);
  int (*seek)(struct DubsortAudioStream* stream, long long frame, struct DubsortDecoderError* error);  // 1, or 0
  void (*tags)(struct DubsortAudioStream* stream, DubsortTagSink sink, void* context);
  void (*close)(struct DubsortAudioStream* stream);
};
