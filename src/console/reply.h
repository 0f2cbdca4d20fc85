#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace dubsort {

// A typed line taken apart the way line input takes it: leading blanks
// skipped; a text runs to a comma (or between double quotes) with trailing
// spaces removed; a number is read by ScanNumber and stored as a single.
// Anything but blanks after the value asks for the line again.
struct ParsedReply {
  enum Verdict { kOk, kRedo, kOverflow };
  Verdict verdict = kOk;
  std::string text;
  float number = 0;
};
ParsedReply ParseReply(std::string_view line, Reply kind);

}  // namespace dubsort
