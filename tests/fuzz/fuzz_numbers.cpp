// ScanNumber and TextToNumber on arbitrary text. Never crashes; the end lies
// within the text; no number means the value 0; the characters up to the end
// read alone give the same number; and the value, stored in single precision
// as every caller stores it, is the one the C library reads from the same
// characters with the blanks taken out and a D exponent written as E.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/numbers.h"
#include "fuzz_check.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// The decimal form as strtod spells it.
std::string CLibrarySpelling(std::string_view taken) {
  std::string spelling;
  for (char c : taken) {
    if (IsBlank(c)) continue;
    spelling += (c == 'd' || c == 'D') ? 'e' : c;
  }
  return spelling;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dubsort;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberScan scan = ScanNumber(text);
  FUZZ_CHECK(scan.end <= text.size());
  FUZZ_CHECK(SameDouble(TextToNumber(text), scan.value));
  if (!scan.found) {
    FUZZ_CHECK(scan.value == 0);
    return 0;
  }
  FUZZ_CHECK(scan.end > 0);
  FUZZ_CHECK(!std::isnan(scan.value));

  const std::string_view taken = text.substr(0, scan.end);
  const NumberScan again = ScanNumber(taken);
  FUZZ_CHECK(again.found && again.end == scan.end && SameDouble(again.value, scan.value));

  std::size_t first = 0;
  while (first < taken.size() && IsBlank(taken[first])) ++first;
  if (taken[first] == '&') {
    // Hexadecimal and octal numbers have no sign.
    FUZZ_CHECK(scan.value >= 0);
  } else {
    const std::string spelling = CLibrarySpelling(taken);
    const double expected = std::strtod(spelling.c_str(), nullptr);
    FUZZ_CHECK(static_cast<float>(scan.value) == static_cast<float>(expected));
  }
  return 0;
}
