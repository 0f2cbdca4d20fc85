#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dubsort {

// The text rules of the program's own grammars, in ASCII only, so that no
// locale changes them: case for code page 437 bytes and file names (only the
// ASCII letters change, so that no locale turns, say, 0x84 into something
// else), digits, and the blanks a line or a sheet is trimmed of.
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks of a line typed or listed: a reply, a command line, a
// playlist's line.
inline bool IsLineBlank(char c) { return c == ' ' || c == '\t'; }

// The blanks between the words of a sheet (a cue sheet, a .ccd): the line's,
// and the form feed and vertical tab some editors leave.
inline bool IsSheetBlank(char c) { return IsLineBlank(c) || c == '\f' || c == '\v'; }

// A line's blanks or a line end: what XML calls white space.
inline bool IsWhiteSpace(char c) { return IsLineBlank(c) || c == '\r' || c == '\n'; }

// `text` without the characters `blank` tells at either end.
inline std::string_view Trimmed(std::string_view text, bool (*blank)(char) = IsLineBlank) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

inline std::string AsciiUpper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

inline std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

inline bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

inline bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// `text` after as many spaces as make it `width` long; longer text as it is.
inline std::string RightAligned(std::string_view text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + std::string(text);
}


}  // namespace dubsort
