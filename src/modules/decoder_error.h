#pragma once

// What the decoder modules share in writing an error for the program.

#include <cstdarg>
#include <cstdio>

#include "modules/decoder_module.h"

// Sets the error's text, printf-style, cut to the buffer; one line.
__attribute__((format(printf, 2, 3))) inline void SetDecoderError(DubsortDecoderError* error, const char* format,
                                                                  ...) {
  if (error == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(error->text, sizeof error->text, format, arguments);
  va_end(arguments);
  for (char* c = error->text; *c != '\0'; ++c) {
    if (*c == '\n' || *c == '\r') *c = ' ';
  }
}

// Runs `body` and gives its result; where it throws (only an allocation can,
// inside a module) the error says so and `failed` is given instead, so that
// no exception crosses into the program.
template <typename Result, typename Body>
Result WithoutExceptions(Result failed, DubsortDecoderError* error, Body body) {
  try {
    return body();
  } catch (...) {
    SetDecoderError(error, "out of memory");
    return failed;
  }
}
