#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace dubsort {

// A typed line taken apart the way line input takes it. Blanks (spaces and
// tabs) at the start are skipped. A text reply in double quotes runs to the
// next double quote (or, without one, to the end of the line); otherwise it
// runs to the first comma with trailing spaces removed. A number reply is read
// by ScanNumber and stored as a single; an empty or blank line gives 0. Only
// blanks may follow the value; anything else, or a number reply that does not
// start with a number, asks for the line again (kRedo), and so does a number
// too large for a single (kOverflow).
struct ParsedReply {
  enum Verdict { kOk, kRedo, kOverflow };
  Verdict verdict = kOk;
  std::string text;
  float number = 0;
};
ParsedReply ParseReply(std::string_view line, Reply kind);

}  // namespace dubsort
