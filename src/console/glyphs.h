#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace dubsort {

// How the code page 437 glyphs of the Screen go out to a terminal: as UTF-8
// when the locale's character set is UTF-8; otherwise as ASCII alone, with
// the box lines and corners in the terminal's line-drawing set where it has
// one and as stand-ins ("+", "-", "|") where it has not, the arrows as "^"
// and "v", the shades and blocks as "#", and "?" for every other glyph
// beyond ASCII. No byte above 127 goes to a terminal that is not UTF-8.
class GlyphSet {
 public:
  static GlyphSet Utf8();
  static GlyphSet Ascii();
  // The terminal's line-drawing set, switched on by `enter` and off by
  // `exit`, holding for each VT100 line-drawing character of `pairs` the
  // terminal's own (terminfo's smacs, rmacs and acsc). What it lacks, and
  // every character that is not ASCII, is drawn as in Ascii().
  static GlyphSet LineDrawing(std::string_view enter, std::string_view exit, std::string_view pairs);

  struct Glyph {
    std::string_view bytes;
    bool line_drawing = false;  // to be sent with the line-drawing set on
  };
  Glyph Of(std::uint8_t ch) const;
  // What a cell shows: its own text in UTF-8 (nothing for the right half of
  // a wide character, which its left half draws), otherwise its byte's
  // glyph; without UTF-8, its byte's glyph and a blank for that right half.
  Glyph Of(const Cell& cell) const;
  // The columns the terminal moves on after Of(cell).
  int Columns(const Cell& cell) const;
  // What switches the line-drawing set on and off; empty without it.
  const std::string& enter() const { return enter_; }
  const std::string& exit() const { return exit_; }
  bool utf8() const { return utf8_; }

 private:
  bool utf8_ = false;
  std::string enter_;
  std::string exit_;
  // For each code page 437 byte: the terminal's line-drawing character, or 0.
  std::array<char, 256> line_drawing_{};
};

// True when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
// The locale of the program itself is not changed.
bool LocaleIsUtf8();

}  // namespace dubsort
