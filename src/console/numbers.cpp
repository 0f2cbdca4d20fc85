#include "console/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dubsort {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The significant digits of |value| cut to at most 7 (rounded up on a dropped
// 5 or more, trailing zeros removed) and the power of ten of the first digit.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits SevenDigits(float value) {
  // glibc prints the exact binary value; 120 places cover every float.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", std::fabs(static_cast<double>(value)));
  std::string all;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) all += *p;
  }
  Digits d{all.substr(0, 7), std::atoi(p + 1)};
  if (all[7] >= '5') {
    int i = 6;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    }
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

}  // namespace

std::string NumberText(float value) {
  std::string text = value < 0 ? "-" : " ";
  if (value == 0) return text + "0";
  if (!std::isfinite(value)) return text + (std::isnan(value) ? "NaN" : "Inf");
  const Digits d = SevenDigits(value);
  const int count = static_cast<int>(d.digits.size());
  const int last = d.exponent - (count - 1);  // power of ten of the last digit
  if (last >= -7 && last <= 7 && count + last <= 7) {
    if (last >= 0) return text + d.digits + std::string(last, '0');
    const int before_point = count + last;
    if (before_point > 0) return text + d.digits.substr(0, before_point) + "." + d.digits.substr(before_point);
    return text + "." + std::string(-before_point, '0') + d.digits;
  }
  text += d.digits.substr(0, 1);
  if (count > 1) text += "." + d.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return text + exponent;
}

std::string NumberItem(float value) { return NumberText(value) + " "; }

std::string FormatFields(std::string_view format, std::initializer_list<long long> values) {
  std::string text;
  auto value = values.begin();
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '#') {
      text += format[i++];
      continue;
    }
    std::size_t width = 0;
    while (i < format.size() && format[i] == '#') ++width, ++i;
    const std::string digits = value == values.end() ? std::string() : std::to_string(*value++);
    if (digits.size() > width) {
      text += "%" + digits;
    } else {
      text += std::string(width - digits.size(), ' ') + digits;
    }
  }
  return text;
}

NumberScan ScanNumber(std::string_view text) {
  NumberScan scan;
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  auto lower = [&](std::size_t at) { return static_cast<char>(std::tolower(static_cast<unsigned char>(text[at]))); };
  skip_blanks();
  if (i < text.size() && text[i] == '&') {
    ++i;
    int base = 8;
    if (i < text.size() && lower(i) == 'h') {
      base = 16, ++i;
    } else if (i < text.size() && lower(i) == 'o') {
      ++i;
    }
    double value = 0;
    for (; i < text.size(); ++i) {
      const char c = lower(i);
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (digit < 0 || digit >= base) break;
      value = value * base + digit;
    }
    return NumberScan{value, i, true};
  }
  std::string number;  // the characters taken, blanks left out, for strtod
  std::size_t end = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  auto take_digits = [&] {
    bool any = false;
    for (;;) {
      skip_blanks();
      if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return any;
      number += text[i++];
      end = i;
      any = true;
    }
  };
  bool digits = take_digits();
  skip_blanks();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    if (digits) end = i;
    digits = take_digits() || digits;
    if (digits) end = std::max(end, i);
  }
  if (!digits) return NumberScan{0, 0, false};
  skip_blanks();
  if (i < text.size() && (lower(i) == 'e' || lower(i) == 'd')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    while (j < text.size() && IsBlank(text[j])) ++j;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    i = j;
    const std::size_t before = number.size();
    number += exponent;
    if (take_digits()) {
      // end was moved past the exponent's digits
    } else {
      number.resize(before);
      end = std::max(end, j);  // a bare "E" (and sign) is part of the number
    }
  }
  scan.value = std::strtod(number.c_str(), nullptr);
  scan.end = end;
  scan.found = true;
  return scan;
}

double TextToNumber(std::string_view text) { return ScanNumber(text).value; }

}  // namespace dubsort
