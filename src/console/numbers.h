#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dubsort {

// The text form of a single: a sign character (a space for 0 or more, "-"
// below 0), then at most 7 significant digits of the exact decimal value
// (rounded up on a dropped 5 or more), plain or in E notation. 0.5 gives " .5",
// ten million " 1E+07", 12345665 " 1.234567E+07".
std::string NumberText(float value);

// The printed item of a number: NumberText with one trailing space (" 12 ").
std::string NumberItem(float value);

// The text a numeric format writes for non-negative whole values: "#" runs
// are right-aligned fields, other characters are written as they stand, and a
// value too wide for its field is written in full after a "%".
// FormatFields("##:0#", {5, 7}) gives " 5:07"; ("##:0#", {100, 7}) "%100:07".
std::string FormatFields(std::string_view format, std::initializer_list<long long> values);

// The number at the start of a text, read the way every numeric input of the
// program reads it: blanks (space, tab, LF, CR) are skipped wherever they
// stand, then an optional sign, digits, an optional point and digits, an
// optional exponent (E or D, either case); or, when the first non-blank is
// "&", a hexadecimal ("&H") or octal ("&" or "&O") number without blanks.
struct NumberScan {
  double value = 0;     // 0 when no number was found
  std::size_t end = 0;  // index just past the last character taken
  bool found = false;   // a number (at least one digit, or an "&" form) was read
};
NumberScan ScanNumber(std::string_view text);

// The value of ScanNumber: 0 for a text without a number.
double TextToNumber(std::string_view text);

}  // namespace dubsort
