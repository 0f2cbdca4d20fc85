#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dubsort {

// One line of a text sheet and its number, counted from 1 as an editor
// shows it.
struct SheetLine {
  int number = 0;
  std::string_view text;
};

// The lines of a text sheet (a cue sheet, a .ccd) already in UTF-8
// (TextAsUtf8): LF, CRLF or CR line ends, blanks at either end of a line
// trimmed, empty lines dropped.
std::vector<SheetLine> SheetLines(std::string_view text);

// One word of a sheet line: a run of non-blanks, or a double-quoted text
// (quotes removed, nothing escaped) when `quoted`.
struct SheetWord {
  std::string text;
  bool quoted = false;
};

// Splits `line` into words. An unclosed quote runs to the line's end.
std::vector<SheetWord> SheetWords(std::string_view line);

// "mm:ss:ff" (minutes of up to four digits, seconds below 60, frames below
// 75) as CD frames. False for anything else.
bool ParseMsf(std::string_view text, std::int64_t& frames);

// A decimal number of up to 15 digits, nothing else. False for anything else.
bool ParseCount(std::string_view text, std::int64_t& value);

// CD frames as "mm:ss:ff", as a sheet writes a time (at least two digits of
// minutes).
std::string MsfText(std::int64_t frames);

// Text from a sheet or list as a refusal names it: at most kMostShownBytes
// of it, cut after a whole UTF-8 character, "..." after a cut, so that a
// line of a megabyte gives a reason of one screen line's worth.
inline constexpr std::size_t kMostShownBytes = 200;
std::string Excerpt(std::string_view text);

// A number as a sheet writes track and index numbers: at least two digits.
std::string TwoDigits(std::int64_t number);

}  // namespace dubsort
