/*
 * Turns the text fields of track lists into lengths in hundredths, tidy titles and quoted values
 * for messages. The two length readers share Digits and report in two steps: the return value says
 * whether the text has the expected shape, and `fault` whether a text of that shape is out of
 * range. A caller has to look at both before it uses the length.
 */
#include "formats/list_fields.h"

#include "console/ascii.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

constexpr int kQuotedBytes = 40;

// Digits alone as a number, or false. A number above `most` gives most + 1,
// so that no count of digits overflows.
bool Digits(std::string_view text, std::int64_t most, std::int64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (!IsAsciiDigit(c)) return false;
    // Past `most` the digits are no longer added but still checked, so a long number with a letter
    // at its end fails all the same.
    if (value <= most) value = value * 10 + (c - '0');
  }
  if (value > most) value = most + 1;
  return true;
}

// One line of a field, its blanks run together.
std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : Trimmed(text, IsWhiteSpace)) {
    // A trimmed text starts with a character that is not blank, so `line` is not empty when its
    // last character is looked at.
    if (!IsWhiteSpace(c)) {
      line += c;
    } else if (line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

}  // namespace

bool ReadClock(std::string_view text, std::int64_t& hundredths, std::string& fault) {
  std::string_view fields[3];
  std::size_t count = 0;
  for (;;) {
    if (count == 3) return false;  // a third colon
    const std::size_t colon = text.find(':');
    fields[count++] = text.substr(0, colon);
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  if (count < 2) return false;
  std::int64_t values[3] = {};
  for (std::size_t i = 0; i < count; ++i) {
    if (!Digits(fields[i], kLongestListLength, values[i])) return false;
  }
  fault.clear();
  // Each field after the first counts below 60, in two digits.
  constexpr const char* kUnits[] = {"minutes", "seconds"};
  for (std::size_t i = 1; i < count; ++i) {
    // Counts units from the right: with two fields, field 1 is seconds; with three, field 1 is
    // minutes and field 2 seconds.
    const std::string unit = kUnits[i + 2 - count];
    if (fields[i].size() != 2) {
      fault = "needs two digits of " + unit;
      return true;
    }
    if (values[i] > 59) {
      fault = "has more than 59 " + unit;
      return true;
    }
  }
  std::int64_t seconds = 0;
  // "1:02:03" becomes 1, 62, then 3723 seconds.
  for (std::size_t i = 0; i < count; ++i) seconds = seconds * 60 + values[i];
  if (seconds > kLongestListLength / 100) {
    fault = "is longer than any track";
    return true;
  }
  hundredths = seconds * 100;
  return true;
}

bool ReadMilliseconds(std::string_view text, std::int64_t& hundredths, std::string& fault) {
  std::int64_t milliseconds = 0;
  // The 5 is the most that still rounds down to the limit, as half goes to the even number;
  // anything larger is capped at one more, which rounds to a length above it.
  if (!Digits(text, kLongestListLength * 10 + 5, milliseconds)) return false;
  hundredths = ScaleHalfToEven(milliseconds, 1, 10);
  fault = hundredths > kLongestListLength ? "is longer than any track" : "";
  return true;
}

void SetListTitle(std::string_view title, std::string_view artist, PlaylistEntry& entry) {
  const std::string artist_line = OneLine(artist);
  if (artist_line.empty()) {
    SetPlaylistTitle(OneLine(title), entry);
    return;
  }
  entry.title = OneLine(title);
  entry.artist = artist_line;
}

std::string QuotedValue(std::string_view value) {
  std::string quoted = "\"";
  std::size_t end = value.size();
  if (end > kQuotedBytes) {
    // value[end] is the first byte dropped. If a two-byte character fills bytes 39 and 40, byte 40
    // is a continuation and the cut moves back to 39.
    end = kQuotedBytes;
    // Not inside a UTF-8 character.
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  }
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    quoted += c < 0x20 || c == 0x7F ? '?' : value[i];
  }
  if (end < value.size()) quoted += "...";
  return quoted + "\"";
}

}  // namespace dubsort
