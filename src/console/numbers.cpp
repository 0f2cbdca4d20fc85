#include "console/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <system_error>

#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr int kSignificantDigits = 7;

// The significant digits of a nonzero value, without a point, and the power
// of ten of the first of them.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// All digits of the exact decimal value of |value|: 120 places after the
// first are more than any float has, so nothing is rounded here.
Digits ExactDigits(float value) {
  char buffer[160];
  const auto result = std::to_chars(std::begin(buffer), std::end(buffer), std::fabs(static_cast<double>(value)),
                                    std::chars_format::scientific, 120);
  const std::string_view text(buffer, result.ptr - buffer);  // "d.ddd...e+XX"
  const std::size_t e = text.find('e');
  return Digits{std::string(1, text[0]) + std::string(text.substr(2, e - 2)), std::stoi(std::string(text.substr(e + 1)))};
}

void RoundUpLastDigit(Digits& d) {
  auto digit = d.digits.rbegin();
  for (; digit != d.digits.rend() && *digit == '9'; ++digit) *digit = '0';
  if (digit != d.digits.rend()) {
    ++*digit;
  } else {  // 9999999 became 10000000
    d.digits.insert(d.digits.begin(), '1');
    d.digits.pop_back();
    ++d.exponent;
  }
}

// Cut, not rounded to nearest: "%.6e" would round 12345665 half to even and
// give 1.234566e+07 where the PC gives 1.234567E+07.
Digits SevenDigits(float value) {
  const Digits all = ExactDigits(value);
  Digits d{all.digits.substr(0, kSignificantDigits), all.exponent};
  if (all.digits[kSignificantDigits] >= '5') RoundUpLastDigit(d);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// `last` is the power of ten of the last digit.
std::string PlainNotation(const std::string& digits, int last) {
  if (last >= 0) return digits + std::string(last, '0');
  const int before_point = static_cast<int>(digits.size()) + last;
  if (before_point > 0) return digits.substr(0, before_point) + "." + digits.substr(before_point);
  return "." + std::string(-before_point, '0') + digits;
}

std::string ScientificNotation(const Digits& d) {
  std::string text = d.digits.substr(0, 1);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  const std::string exponent = std::to_string(std::abs(d.exponent));
  return text + (d.exponent < 0 ? "E-" : "E+") + (exponent.size() < 2 ? "0" : "") + exponent;
}

}  // namespace

std::string NumberText(float value) {
  const std::string sign = value < 0 ? "-" : " ";
  if (value == 0) return " 0";
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return sign + "Inf";
  const Digits d = SevenDigits(value);
  const int count = static_cast<int>(d.digits.size());
  const int last = d.exponent - (count - 1);
  const bool plain = last >= -kSignificantDigits && last <= kSignificantDigits && count + last <= kSignificantDigits;
  return sign + (plain ? PlainNotation(d.digits, last) : ScientificNotation(d));
}

std::string NumberItem(float value) { return NumberText(value) + " "; }

namespace {

std::string Field(long long value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() > width) return "%" + digits;
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace

std::string FormatFields(std::string_view format, std::initializer_list<long long> values) {
  std::string text;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '#') {
      text += format[i++];
      continue;
    }
    const std::size_t width = std::min(format.find_first_not_of('#', i), format.size()) - i;
    i += width;
    if (value == values.end()) break;
    text += Field(*value++, width);
  }
  return text;
}

namespace {

// The white space the number scanner passes over, before the number and
// between any two of its characters.
bool IsSkippedInNumber(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the decimal form, skipping white space before every character.
class DecimalReader {
 public:
  explicit DecimalReader(std::string_view text) : text_(text) {}

  // The next character that is not white space, in lower case; 0 at the end.
  char Peek() {
    while (at_ < text_.size() && IsSkippedInNumber(text_[at_])) ++at_;
    return at_ < text_.size() ? AsciiLower(text_[at_]) : '\0';
  }
  void Take() { end_ = ++at_; }
  bool TakeIf(char c) {
    if (Peek() != c) return false;
    Take();
    return true;
  }
  std::size_t end() const { return end_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

// Far beyond any double; keeps a typed exponent of many digits from overflowing.
constexpr long kExponentLimit = 100000;

long ReadExponent(DecimalReader& reader) {
  const bool negative = reader.TakeIf('-');
  if (!negative) reader.TakeIf('+');
  long exponent = 0;
  for (char c = reader.Peek(); IsAsciiDigit(c); c = reader.Peek()) {
    exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
    reader.Take();
  }
  return negative ? -exponent : exponent;
}

// `digits` times 10 to the power `exponent`, correctly rounded to a double.
double DecimalValue(std::string digits, long exponent) {
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return 0;
  const long order = exponent + static_cast<long>(digits.size()) - 1;  // power of ten of the first digit
  if (order > 400) return HUGE_VAL;
  if (order < -400) return 0;
  const std::string text = digits + "e" + std::to_string(exponent);
  double value = 0;
  // from_chars, unlike strtod, does not depend on the locale's decimal point.
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
    return order > 0 ? HUGE_VAL : 0;
  }
  return value;
}

// Appends the digits that follow to `digits`; returns how many there were.
long TakeDigits(DecimalReader& reader, std::string& digits) {
  const std::size_t before = digits.size();
  for (char c = reader.Peek(); IsAsciiDigit(c); c = reader.Peek()) {
    digits += c;
    reader.Take();
  }
  return static_cast<long>(digits.size() - before);
}

NumberScan ScanDecimal(std::string_view text) {
  DecimalReader reader(text);
  const bool negative = reader.TakeIf('-');
  if (!negative) reader.TakeIf('+');
  std::string digits;
  TakeDigits(reader, digits);
  long exponent = 0;
  if (reader.TakeIf('.')) exponent -= TakeDigits(reader, digits);
  if (digits.empty()) return NumberScan{};
  const char letter = reader.Peek();
  if (letter == 'e' || letter == 'd') {
    reader.Take();
    exponent += ReadExponent(reader);
  }
  const double value = DecimalValue(digits, exponent);
  return NumberScan{negative ? -value : value, reader.end(), true};
}

int DigitValue(char c) {
  c = AsciiLower(c);
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `at` is just past the "&".
NumberScan ScanAmpersand(std::string_view text, std::size_t at) {
  int base = 8;
  if (at < text.size() && AsciiLower(text[at]) == 'h') {
    base = 16;
    ++at;
  } else if (at < text.size() && AsciiLower(text[at]) == 'o') {
    ++at;
  }
  const std::size_t first = at;
  double value = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at]);
    if (digit < 0 || digit >= base) break;
    value = value * base + digit;
  }
  if (at == first) return NumberScan{};
  return NumberScan{value, at, true};
}

}  // namespace

NumberScan ScanNumber(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsSkippedInNumber(text[first])) ++first;
  if (first < text.size() && text[first] == '&') return ScanAmpersand(text, first + 1);
  return ScanDecimal(text);
}

double TextToNumber(std::string_view text) { return ScanNumber(text).value; }

bool FitsSingle(double value) {
  // Halfway between the largest single and 2^128: from here on the value
  // rounds to infinity.
  return std::fabs(value) < 0x1.ffffffp+127;
}

}  // namespace dubsort
