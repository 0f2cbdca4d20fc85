#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/glyphs.h"
#include "console/screen.h"
#include "console/screen_render.h"
#include "console/unicode.h"
#include "console/write_all.h"

// What the tests of the screen's rendering, the terminal painter and the two
// front ends share: a sample screen, a terminal to replay their bytes into and
// a pipe.
namespace dubsort::testing {

// A screen like the program's: the banner's two colours, a row with trailing
// blanks, an empty row, the code page's glyphs, a highlighted bar.
inline Screen SampleScreen() {
  Screen s;
  s.SetColours(15, 0);
  s.Write("Dubsort");
  s.SetColours(7, 0);
  s.Write(" - test");
  s.LineEnd();
  s.Write("ab   ");
  s.LineEnd();
  s.LineEnd();
  s.Write("box \xc9\xcd\xbb \x18\x19 \xb0 \x82");
  s.LineEnd();
  s.SetColours(15, 1);
  s.Write(" Track  1       ");
  s.SetColours(7, 0);
  s.LineEnd();
  s.LineEnd();
  s.LineEnd();
  return s;
}

// A small terminal that knows exactly the sequences the front ends may send
// and fails on anything else; frames fed to it leave it showing what a real
// terminal would show.
class ReplayTerminal {
 public:
  struct Shown {
    std::string glyph = " ";  // "" for the right half of a wide character
    std::string sgr;          // the SGR in force when the cell was written; "" = erased only
  };

  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ASSERT_LT(end, bytes.size()) << "sequence cut off";
        Csi(std::string(bytes.substr(i + 2, end - i - 2)), bytes[end]);
        i = end + 1;
      } else if (c == '\r') {
        column_ = 1;
        ++i;
      } else if (c == '\n') {
        ++row_;
        ++i;
      } else {
        ASSERT_GE(c, 0x20) << "control byte " << int(c);
        const Utf8Character character = NextCharacter(bytes.substr(i));
        ASSERT_NE(character.point, kMalformed) << "malformed UTF-8 at byte " << i;
        ASSERT_FALSE(IsControlCharacter(character.point))
            << "control character U+" << std::hex << static_cast<std::uint32_t>(character.point);
        Put(std::string(bytes.substr(i, character.length)), DisplayWidth(character.point));
        i += character.length;
      }
    }
  }

  const Shown& at(int row, int column) const { return grid_[row - 1][column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool autowrap() const { return autowrap_; }
  bool cursor_visible() const { return cursor_visible_; }
  int erases() const { return erases_; }

  // Every cell of rows 1-24 shows the Screen's glyph in the Screen's colours.
  void ExpectShows(const Screen& screen, ColourMode mode) const {
    for (int r = 1; r <= Screen::kTextRows; ++r) {
      for (int c = 1; c <= Screen::kColumns; ++c) {
        const Cell& cell = screen.at(r, c);
        ASSERT_EQ(at(r, c).glyph, std::string(GlyphSet::Utf8().Of(cell).bytes)) << r << "," << c;
        ASSERT_EQ(at(r, c).sgr, CellSgr(cell, mode)) << r << "," << c;
      }
    }
  }

 private:
  void Csi(const std::string& parameters, char final_byte) {
    if (final_byte == 'H') {
      row_ = column_ = 1;
      if (!parameters.empty()) {
        ASSERT_EQ(std::sscanf(parameters.c_str(), "%d;%d", &row_, &column_), 2);
      }
    } else if (final_byte == 'J') {
      ASSERT_EQ(parameters, "2");
      for (auto& line : grid_) line.fill(Shown{});
      ++erases_;
    } else if (final_byte == 'm') {
      ASSERT_TRUE(parameters.empty() || parameters[0] == '0') << "every SGR starts from a reset";
      sgr_ = "\x1b[" + parameters + "m";
    } else if (parameters == "?7" && (final_byte == 'l' || final_byte == 'h')) {
      autowrap_ = final_byte == 'h';
    } else if (parameters == "?25" && (final_byte == 'l' || final_byte == 'h')) {
      cursor_visible_ = final_byte == 'h';
    } else {
      FAIL() << "unexpected sequence ESC [" << parameters << final_byte;
    }
  }

  // As xterm and tmux do: a character of no width joins the one written
  // last; a wide one takes two cells; a cell written over half of a wide
  // character blanks its other half.
  void Put(const std::string& glyph, int width) {
    ASSERT_FALSE(autowrap_) << "cells are written with autowrap off";
    if (width == 0) {
      ASSERT_GT(last_column_, 0) << "a mark with no character before it";
      grid_[last_row_ - 1][last_column_ - 1].glyph += glyph;
      return;
    }
    ASSERT_GE(row_, 1);
    ASSERT_LE(row_, Screen::kRows);
    ASSERT_LE(column_ + width - 1, Screen::kColumns) << "a wide character cut by the edge";
    for (int c = column_; c < column_ + width; ++c) Release(c);
    grid_[row_ - 1][column_ - 1] = Shown{glyph, sgr_};
    if (width == 2) grid_[row_ - 1][column_] = Shown{"", sgr_};
    last_row_ = row_;
    last_column_ = column_;
    column_ = std::min(column_ + width, Screen::kColumns);
  }

  void Release(int column) {
    auto& line = grid_[row_ - 1];
    if (line[column - 1].glyph.empty()) line[column - 2] = Shown{};
    if (column < Screen::kColumns && line[column].glyph.empty()) line[column] = Shown{};
  }

  std::array<std::array<Shown, Screen::kColumns>, Screen::kRows> grid_{};
  int row_ = 1;
  int column_ = 1;
  int last_row_ = 0;
  int last_column_ = 0;
  std::string sgr_;
  bool autowrap_ = true;
  bool cursor_visible_ = true;
  int erases_ = 0;
};

// Both ends of a pipe, closed when it goes.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void Write(std::string_view bytes) { ASSERT_TRUE(WriteAll(fds[1], bytes)); }
  void CloseRead() {
    if (fds[0] >= 0) close(fds[0]);
    fds[0] = -1;
  }
  void CloseWrite() {
    if (fds[1] >= 0) close(fds[1]);
    fds[1] = -1;
  }
  std::string ReadAll() {
    CloseWrite();
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }
  int fds[2] = {-1, -1};
};

}  // namespace dubsort::testing
