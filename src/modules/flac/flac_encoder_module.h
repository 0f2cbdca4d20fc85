#pragma once

// The FLAC encoder module: libFLAC's stream encoder, for the side
// recordings. A module of its own beside the decoder (flac_module.cpp):
// the decoders' table is one layout that four libraries fill, and an
// encoder in it would leave three of them empty entries and change the
// table of all four. The encoded bytes come back through a callback, so
// that the program writes the file itself, by its own rules. The stream is
// not seekable, so the STREAMINFO block is written once, at the start: it
// holds the frame count given at the open, and neither an MD5 signature
// nor the frame sizes, which a decoder takes as unknown.

#include <stddef.h>

#include "modules/module_abi.h"

#define DUBSORT_FLAC_ENCODER_ABI 1

// Takes the next `length` bytes of the stream; returns 1, or 0 when they
// cannot be kept (the encoder then fails).
typedef int (*DubsortEncodedWrite)(void* closure, const unsigned char* bytes, size_t length);

struct DubsortFlacEncoder;  // the module's own

struct DubsortFlacEncoderModule {
  struct DubsortModuleHeader header;
  // Starts a stream of exactly `frames` frames of `channels` channels of
  // `bits`-bit samples at `rate`, writing its header through `write`. NULL,
  // with `error` (static text), when it cannot.
  struct DubsortFlacEncoder* (*open)(unsigned rate, unsigned channels, unsigned bits, unsigned long long frames,
                                     DubsortEncodedWrite write, void* closure, const char** error);
  // Encodes `frames` frames of interleaved samples, each `bits` wide in an
  // int; 1, or 0 with `error`.
  int (*encode)(struct DubsortFlacEncoder* encoder, const int* samples, unsigned frames, const char** error);
  // Encodes what is held back and ends the stream; 1, or 0 with `error`.
  int (*finish)(struct DubsortFlacEncoder* encoder, const char** error);
  // Frees the encoder, finished or not.
  void (*close)(struct DubsortFlacEncoder* encoder);
};
