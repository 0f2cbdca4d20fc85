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

// The numbers of lines of one text, from 1, for the places in it a reader
// refuses at: LF, CR LF or CR ends a line, as for SheetLines. Each byte is
// counted once while the places asked for move forward; one further back
// counts again from the start.
class LineCounter {
 public:
  explicit LineCounter(std::string_view text) : text_(text) {}

  // The line that byte `offset` is on (the last line for an offset past
  // the end).
  int LineAt(std::size_t offset);

  // The line that `part`, a view into the text, starts on.
  int LineOf(std::string_view part) { return LineAt(static_cast<std::size_t>(part.data() - text_.data())); }

 private:
  std::string_view text_;
  std::size_t counted_ = 0;  // the bytes before this one are counted
  int line_ = 1;             // the line of byte `counted_`
};

}  // namespace dubsort
