#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dubsort {

// The text form of a single: a sign character (a space for 0 or more, "-"
// below 0), then the exact decimal value cut to 7 significant digits (rounded
// up when the first dropped digit is 5 or more), trailing zeros removed.
// Plain notation while the value needs at most 7 digits before the point and
// the last digit's power of ten is within -7..7, otherwise E notation with a
// signed exponent of at least two digits. A value below 1 starts with the
// point: 0.5 gives " .5", ten million " 1E+07", 12345665 " 1.234567E+07".
// The program never prints infinities or NaN; they come out as " Inf", "-Inf"
// and " NaN".
std::string NumberText(float value);

// The printed item of a number: NumberText with one trailing space (" 12 ").
std::string NumberItem(float value);

// The text a numeric format writes for non-negative whole values: every run
// of "#" is one right-aligned field, every other character is written as it
// stands, a value too wide for its field is written in full after a "%", and
// 0 is written as "0". FormatFields("##:0#", {5, 7}) gives " 5:07",
// ("##:0#", {100, 7}) "%100:07". When the values run out, the text ends before
// the next field; values beyond the last field are left out.
std::string FormatFields(std::string_view format, std::initializer_list<long long> values);

// The number at the start of a text, read the way every numeric input of the
// program reads it. Decimal form: blanks (space, tab, LF, CR) are skipped
// wherever they stand, then an optional sign, digits, an optional point and
// digits, an optional exponent (E or D in either case, optional sign, digits).
// When the first non-blank is "&": a hexadecimal ("&H") or octal ("&" or
// "&O") number with no blanks inside, read as a non-negative value.
//
// Corner cases: a sign or a point without any digit, and an "&", "&H" or "&O"
// without a digit after it, are no number. An exponent letter without digits
// ("1E", "1E+") belongs to the number and counts as exponent 0. A value too
// large for a double gives an infinity, one too small 0.
struct NumberScan {
  double value = 0;     // 0 when no number was found
  std::size_t end = 0;  // index just past the last character taken
  bool found = false;   // a number was read
};
NumberScan ScanNumber(std::string_view text);

// The value of ScanNumber: 0 for a text without a number.
double TextToNumber(std::string_view text);

// Whether a double stored in single precision stays finite (a value that
// rounds to the largest single fits; one that would round beyond does not).
bool FitsSingle(double value);

}  // namespace dubsort
