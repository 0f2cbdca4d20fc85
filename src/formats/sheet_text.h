#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dubsort {

// The lines of a text sheet (a cue sheet, a .toc, a .ccd): a UTF-8 byte
// order mark dropped, LF, CRLF or CR line ends, blanks at either end of a
// line trimmed, empty lines dropped.
std::vector<std::string_view> SheetLines(std::string_view text);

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

}  // namespace dubsort
