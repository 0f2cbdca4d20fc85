// The frames of the terminal front end: the Screen drawn on an ECMA-48
// terminal (xterm and its kin, the Linux console, tmux, screen).
//
// Every escape sequence sent to the terminal:
//   ESC [ ? 25 l         hide the cursor while a frame is drawn
//   ESC [ ? 25 h         show it again at the end of the frame, and at the end
//   ESC [ ? 7 l          autowrap off while a frame is drawn, so that a cell in
//                        column 80 never scrolls the terminal
//   ESC [ ? 7 h          autowrap on again at the end of the frame, and at the end
//   ESC [ 0 m            reset the colours (end of a frame, and at the end)
//   ESC [ 0 ; Ps... m    colours of the cells that follow, from a reset:
//                        30-37 / 90-97 foreground, 40-47 background, 1 bold
//                        (bright foregrounds on the Linux console); without
//                        colour (NO_COLOR, or an entry of fewer than 8
//                        colours) 7 reverse video and 2 dim
//   ESC [ H              cursor home, before the erase of a full redraw
//   ESC [ row ; col H    cursor to a cell, and to the Screen's cursor
//   ESC [ 2 J            erase the display before a full redraw (the first
//                        frame, after a resize, after a resume); the cells are
//                        then all written with their colours, never left to
//                        the erase to paint
//   CR LF                at the end, to the row below the program's last row
//   smacs / rmacs        the terminal's own (terminfo), around runs of box
//                        lines and corners in its line-drawing set, only when
//                        the locale is not UTF-8; off again at the end of
//                        every frame and at the end
// Nothing else: no alternate screen (the last screen stays in the terminal,
// as a DOS program's did), no queries, no mouse, keypad or paste modes.

#include "console/terminal_painter.h"

#include <algorithm>

namespace dubsort {

void TerminalPainter::SetSize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  if (rows != rows_ || columns != columns_) notice_shown_ = false;
  rows_ = rows;
  columns_ = columns;
}

bool TerminalPainter::Behind(const Screen& screen) const {
  if (!Fits()) return !notice_shown_;
  return !shown_ || *shown_ != screen;
}

namespace {

void AppendMove(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

}  // namespace

// The terminal keeps nothing of the screen: once it is large enough again,
// every cell is drawn anew.
std::string TerminalPainter::Notice() {
  const std::string_view text = kNotice.substr(0, static_cast<std::size_t>(columns_));
  const int row = (rows_ + 1) / 2;
  const int column = (columns_ - static_cast<int>(text.size())) / 2 + 1;
  std::string out = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
  AppendMove(out, row, column);
  out += text;
  out += "\x1b[?7h";
  shown_.reset();
  notice_shown_ = true;
  last_row_ = row;
  return out;
}

std::string TerminalPainter::Frame(const Screen& screen) {
  if (!Fits()) return Notice();
  notice_shown_ = false;
  const bool full = !shown_;
  std::string out = "\x1b[?25l\x1b[?7l";
  if (full) out += "\x1b[0m\x1b[H\x1b[2J";
  int at_row = 0;
  int at_column = 0;
  std::optional<std::string> pen;
  bool line_drawing = false;
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      // A wide character is drawn from its left half: the Screen never
      // changes its right half alone.
      const int columns = glyphs_.Columns(cell);
      if (columns == 0 || (!full && shown_->at(row, column) == cell)) continue;
      if (row != at_row || column != at_column) AppendMove(out, row, column);
      std::string sgr = CellSgr(cell, mode_);
      if (sgr != pen) {
        out += sgr;
        pen = std::move(sgr);
      }
      const GlyphSet::Glyph glyph = glyphs_.Of(cell);
      if (glyph.line_drawing != line_drawing) {
        out += glyph.line_drawing ? glyphs_.enter() : glyphs_.exit();
        line_drawing = glyph.line_drawing;
      }
      out += glyph.bytes;
      at_row = row;
      at_column = column + columns;
    }
  }
  if (line_drawing) out += glyphs_.exit();
  out += "\x1b[0m\x1b[?7h";
  // Past column 80 the Screen waits to wrap; the terminal shows that as the
  // cursor standing on column 80, as the PC did.
  AppendMove(out, screen.cursor_row(), std::min(screen.cursor_column(), Screen::kColumns));
  out += "\x1b[?25h";
  shown_ = screen;
  last_row_ = LastWrittenRow(screen);
  return out;
}

std::size_t FormatFarewell(int last_row, char* buffer, std::size_t size) {
  std::size_t length = 0;
  auto add = [&](const char* text) {
    for (; *text != '\0' && length < size; ++text) buffer[length++] = *text;
  };
  add("\x1b[0m\x1b[?7h\x1b[?25h");
  if (last_row <= 0) {
    add("\x1b[H");
    return length;
  }
  char digits[8];
  int count = 0;
  for (int value = last_row; value > 0 && count < 7; value /= 10) digits[count++] = static_cast<char>('0' + value % 10);
  add("\x1b[");
  while (count > 0 && length < size) buffer[length++] = digits[--count];
  // CR LF rather than a move to the next row: on the terminal's last row the
  // line feed scrolls, which a cursor move cannot do.
  add(";1H\r\n");
  return length;
}

}  // namespace dubsort
