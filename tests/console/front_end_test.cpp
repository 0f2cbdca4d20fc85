// The batch and terminal front ends and what they share: the colours as SGR,
// the text dump of a screen, the frames of the terminal, and the terminal
// front end itself on a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/batch_front_end.h"
#include "console/write_all.h"
#include "console/cp437.h"
#include "console/glyphs.h"
#include "console/keys.h"
#include "console/screen_render.h"
#include "console/terminal_front_end.h"

namespace dubsort {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// Colours

TEST(ColourTest, ModeFromTermAndNoColor) {
  EXPECT_EQ(ColourModeFor(nullptr, nullptr), ColourMode::kSgr16);
  EXPECT_EQ(ColourModeFor("xterm-256color", nullptr), ColourMode::kSgr16);
  EXPECT_EQ(ColourModeFor("screen", ""), ColourMode::kSgr16);  // empty NO_COLOR does not count
  EXPECT_EQ(ColourModeFor("linux", nullptr), ColourMode::kBoldBright);
  EXPECT_EQ(ColourModeFor("linux", "1"), ColourMode::kNoColour);
  EXPECT_EQ(ColourModeFor("xterm", "yes"), ColourMode::kNoColour);
}

Cell C(int fg, int bg) { return Cell{'x', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)}; }

TEST(ColourTest, PcPaletteToSgr) {
  const ColourMode m = ColourMode::kSgr16;
  // The PC counts blue, green, cyan, red, magenta, brown, grey; ANSI counts
  // red, green, yellow, blue, magenta, cyan, white.
  EXPECT_EQ(CellSgr(C(0, 0), m), "\x1b[0;30;40m");
  EXPECT_EQ(CellSgr(C(1, 0), m), "\x1b[0;34;40m");
  EXPECT_EQ(CellSgr(C(2, 0), m), "\x1b[0;32;40m");
  EXPECT_EQ(CellSgr(C(3, 0), m), "\x1b[0;36;40m");
  EXPECT_EQ(CellSgr(C(4, 0), m), "\x1b[0;31;40m");
  EXPECT_EQ(CellSgr(C(5, 0), m), "\x1b[0;35;40m");
  EXPECT_EQ(CellSgr(C(6, 0), m), "\x1b[0;33;40m");
  EXPECT_EQ(CellSgr(C(7, 0), m), "\x1b[0;37;40m");
  EXPECT_EQ(CellSgr(C(8, 0), m), "\x1b[0;90;40m");
  EXPECT_EQ(CellSgr(C(9, 0), m), "\x1b[0;94;40m");
  EXPECT_EQ(CellSgr(C(14, 0), m), "\x1b[0;93;40m");
  EXPECT_EQ(CellSgr(C(15, 0), m), "\x1b[0;97;40m");
  EXPECT_EQ(CellSgr(C(7, 1), m), "\x1b[0;37;44m");
  EXPECT_EQ(CellSgr(C(7, 6), m), "\x1b[0;37;43m");
  EXPECT_EQ(CellSgr(C(15, 9), m), "\x1b[0;97;44m");  // backgrounds modulo 8
  EXPECT_EQ(CellSgr(C(0, 15), m), "\x1b[0;30;47m");
  EXPECT_EQ(CellSgr(C(23, 0), m), "\x1b[0;37;40m");  // blinking 7 shows steady
}

TEST(ColourTest, LinuxConsoleBrightensWithBold) {
  const ColourMode m = ColourMode::kBoldBright;
  EXPECT_EQ(CellSgr(C(7, 0), m), "\x1b[0;37;40m");
  EXPECT_EQ(CellSgr(C(15, 0), m), "\x1b[0;1;37;40m");
  EXPECT_EQ(CellSgr(C(8, 0), m), "\x1b[0;1;30;40m");
  EXPECT_EQ(CellSgr(C(9, 1), m), "\x1b[0;1;34;44m");
}

TEST(ColourTest, NoColourKeepsTheSelectionReadable) {
  const ColourMode m = ColourMode::kNoColour;
  EXPECT_EQ(CellSgr(C(7, 0), m), "\x1b[0m");
  EXPECT_EQ(CellSgr(C(15, 0), m), "\x1b[0m");
  EXPECT_EQ(CellSgr(C(2, 0), m), "\x1b[0m");
  EXPECT_EQ(CellSgr(C(8, 0), m), "\x1b[0;2m");
  EXPECT_EQ(CellSgr(C(15, 1), m), "\x1b[0;7m");
  EXPECT_EQ(CellSgr(C(15, 9), m), "\x1b[0;7m");
  EXPECT_EQ(CellSgr(C(7, 8), m), "\x1b[0m");  // 8 is black as a background
  EXPECT_EQ(CellSgr(C(8, 1), m), "\x1b[0;2;7m");
}

// ---------------------------------------------------------------------------
// The text dump of the final screen

// A screen like the program's: the banner's two colours, a row with trailing
// blanks, an empty row, the code page's glyphs, a highlighted bar.
Screen SampleScreen() {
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

TEST(DumpTest, PlainRowsTrimmed) {
  EXPECT_EQ(DumpScreen(SampleScreen(), false),
            "Dubsort - test\n"
            "ab\n"
            "\n"
            "box \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x86\x91\xe2\x86\x93 \xe2\x96\x91 \xc3\xa9\n"
            " Track  1\n");
}

TEST(DumpTest, AnsiRowsStartAndEndWithAReset) {
  EXPECT_EQ(DumpScreen(SampleScreen(), true),
            "\x1b[0m\x1b[0;97;40mDubsort\x1b[0;37;40m - test\x1b[0m\n"
            "\x1b[0m\x1b[0;37;40mab\x1b[0m\n"
            "\n"
            "\x1b[0m\x1b[0;37;40mbox \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x86\x91\xe2\x86\x93 \xe2\x96\x91 "
            "\xc3\xa9\x1b[0m\n"
            "\x1b[0m\x1b[0;97;44m Track  1\x1b[0m\n");
}

TEST(DumpTest, AnsiWithoutItsSequencesIsThePlainDump) {
  const std::string ansi = DumpScreen(SampleScreen(), true);
  std::string plain;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\x1b') {
      i = ansi.find('m', i);
      ASSERT_NE(i, std::string::npos);
      continue;
    }
    plain += ansi[i];
  }
  EXPECT_EQ(plain, DumpScreen(SampleScreen(), false));
}

// For a terminal that is not UTF-8: the same lines in ASCII stand-ins.
TEST(DumpTest, AsciiForATerminalThatIsNotUtf8) {
  Screen s;
  s.Write("\xc9\xcdTrack\xbb \x18\xb0\x82");
  EXPECT_EQ(DumpScreen(s, false, true), "+-Track+ ^#?\n");
  EXPECT_EQ(DumpScreen(s, true, true), "\x1b[0m\x1b[0;37;40m+-Track+ ^#?\x1b[0m\n");
}

TEST(DumpTest, EmptyScreenGivesNothing) {
  Screen s;
  EXPECT_EQ(DumpScreen(s, false), "");
  EXPECT_EQ(DumpScreen(s, true), "");
  s.Put(0);  // byte 0 shows as a blank
  EXPECT_EQ(DumpScreen(s, false), "");
}

TEST(DumpTest, FullRowsAndTheLastRow) {
  Screen s;
  s.MoveCursor(24, 1);
  s.Write(std::string(80, '='));
  const std::string dump = DumpScreen(s, false);
  EXPECT_EQ(dump, std::string(23, '\n') + std::string(80, '=') + "\n");
}

TEST(DumpTest, LastWrittenRow) {
  Screen s;
  EXPECT_EQ(LastWrittenRow(s), 0);
  s.MoveCursor(5, 70);
  s.Write("x");
  EXPECT_EQ(LastWrittenRow(s), 5);
  s.MoveCursor(9, 1);
  s.SetColours(7, 1);
  s.Write(" ");  // a blank on blue shows
  EXPECT_EQ(LastWrittenRow(s), 9);
}

// ---------------------------------------------------------------------------
// Terminal frames, replayed through a small terminal that knows exactly the
// sequences the front end may send and fails on anything else.

class ReplayTerminal {
 public:
  struct Shown {
    std::string glyph = " ";
    std::string sgr;  // the SGR in force when the cell was written; "" = erased only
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
        std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        Put(std::string(bytes.substr(i, length)));
        i += length;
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
        ASSERT_EQ(at(r, c).glyph, std::string(Cp437ToUtf8(cell.ch))) << r << "," << c;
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

  void Put(const std::string& glyph) {
    ASSERT_FALSE(autowrap_) << "cells are written with autowrap off";
    ASSERT_GE(row_, 1);
    ASSERT_LE(row_, Screen::kRows);
    ASSERT_LE(column_, Screen::kColumns);
    grid_[row_ - 1][column_ - 1] = Shown{glyph, sgr_};
    if (column_ < Screen::kColumns) ++column_;
  }

  std::array<std::array<Shown, Screen::kColumns>, Screen::kRows> grid_{};
  int row_ = 1;
  int column_ = 1;
  std::string sgr_;
  bool autowrap_ = true;
  bool cursor_visible_ = true;
  int erases_ = 0;
};

TEST(TerminalPainterTest, FirstFrameErasesAndWritesEveryCellWithItsColours) {
  Screen screen = SampleScreen();
  screen.SetColours(7, 1);
  screen.MoveCursor(20, 1);
  screen.Write(std::string(80, ' '));  // a blue bar: painted, not erased
  TerminalPainter painter(ColourMode::kSgr16);
  ReplayTerminal terminal;
  terminal.Feed(painter.Frame(screen));
  EXPECT_EQ(terminal.erases(), 1);
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  EXPECT_TRUE(terminal.autowrap());
  EXPECT_TRUE(terminal.cursor_visible());
  // Past column 80 the cursor shows on column 80.
  EXPECT_EQ(screen.cursor_column(), 81);
  EXPECT_EQ(terminal.row(), 20);
  EXPECT_EQ(terminal.column(), 80);
  EXPECT_FALSE(painter.Behind(screen));
  EXPECT_EQ(painter.last_row(), 20);
}

TEST(TerminalPainterTest, LaterFramesSendOnlyTheChangedCells) {
  Screen screen = SampleScreen();
  TerminalPainter painter(ColourMode::kSgr16);
  painter.Frame(screen);
  screen.MoveCursor(10, 5);
  screen.Write("XY");
  ASSERT_TRUE(painter.Behind(screen));
  EXPECT_EQ(painter.Frame(screen), "\x1b[?25l\x1b[?7l\x1b[10;5H\x1b[0;37;40mXY\x1b[0m\x1b[?7h\x1b[10;7H\x1b[?25h");
  // Nothing changed but the cursor: no cell is sent.
  screen.MoveCursor(1, 1);
  EXPECT_EQ(painter.Frame(screen), "\x1b[?25l\x1b[?7l\x1b[0m\x1b[?7h\x1b[1;1H\x1b[?25h");
  EXPECT_FALSE(painter.Behind(screen));
}

TEST(TerminalPainterTest, InvalidateGivesAFullRedraw) {
  const Screen screen = SampleScreen();
  TerminalPainter painter(ColourMode::kNoColour);
  ReplayTerminal terminal;
  terminal.Feed(painter.Frame(screen));
  painter.Invalidate();
  EXPECT_TRUE(painter.Behind(screen));
  terminal.Feed(painter.Frame(screen));
  EXPECT_EQ(terminal.erases(), 2);
  terminal.ExpectShows(screen, ColourMode::kNoColour);
}

// Many frames of random changes, as a computing program would make them, with
// some frames skipped (coalesced): the terminal always ends up showing the
// screen of the last frame.
TEST(TerminalPainterTest, ReplayedFramesAlwaysShowTheScreen) {
  Screen screen;
  TerminalPainter painter(ColourMode::kBoldBright);
  ReplayTerminal terminal;
  std::uint32_t seed = 7;
  auto next = [&](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int frame = 0; frame < 300; ++frame) {
    for (int change = next(20); change >= 0; --change) {
      screen.MoveCursor(1 + next(24), 1 + next(80));
      screen.SetColours(next(16), next(16));
      if (next(10) == 0) {
        screen.LineEnd();  // scrolls on row 24
      } else {
        screen.Put(static_cast<std::uint8_t>(next(256)));
      }
    }
    if (next(3) == 0) continue;
    terminal.Feed(painter.Frame(screen));
    ASSERT_NO_FATAL_FAILURE(terminal.ExpectShows(screen, ColourMode::kBoldBright)) << "frame " << frame;
  }
  EXPECT_EQ(terminal.erases(), 1);
}

// Shrunk below 80x24 while running, the terminal is shown one centred line
// saying the size needed; grown again, it gets the whole screen anew.
TEST(TerminalPainterTest, ATerminalShrunkWhileRunningShowsTheSizeNeeded) {
  Screen screen;
  screen.MoveCursor(22, 1);
  screen.Write(std::string(80, '#'));
  TerminalPainter painter(ColourMode::kSgr16);
  painter.SetSize(20, 60);
  ASSERT_TRUE(painter.Behind(screen));
  ReplayTerminal terminal;
  terminal.Feed(painter.Frame(screen));
  const std::string notice(TerminalPainter::kNotice);
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const bool in_notice = r == 10 && c >= 8 && c < 8 + static_cast<int>(notice.size());
      ASSERT_EQ(terminal.at(r, c).glyph, in_notice ? notice.substr(static_cast<std::size_t>(c - 8), 1) : " ")
          << r << "," << c;
    }
  }
  EXPECT_EQ(terminal.erases(), 1);
  EXPECT_EQ(painter.last_row(), 10);
  // Nothing more while it stays small, whatever the program draws.
  screen.Write("more");
  EXPECT_FALSE(painter.Behind(screen));
  // A new small size gets the notice again, centred in it.
  painter.SetSize(18, 50);
  ASSERT_TRUE(painter.Behind(screen));
  terminal.Feed(painter.Frame(screen));
  EXPECT_EQ(terminal.at(9, 3).glyph, "D");
  EXPECT_EQ(terminal.erases(), 2);

  painter.SetSize(24, 80);
  ASSERT_TRUE(painter.Behind(screen));
  terminal.Feed(painter.Frame(screen));
  EXPECT_EQ(terminal.erases(), 3);
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  EXPECT_EQ(painter.last_row(), 23);
}

// In a terminal that is not UTF-8 every byte is ASCII: the box through the
// line-drawing set, switched on and off around its runs.
TEST(TerminalPainterTest, LineDrawingSetForTheBoxAndNoByteAbove127) {
  Screen screen;
  screen.MoveCursor(3, 9);
  screen.Write("\xc9\xcdTrack #\xcd\xbb");
  screen.MoveCursor(4, 9);
  screen.Write("\xba\x18\xb0\x82\xba");
  TerminalPainter painter(ColourMode::kSgr16, GlyphSet::LineDrawing("\x0e", "\x0f", "jjkkllmmnnqqttuuvvwwxx"));
  const std::string frame = painter.Frame(screen);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 128u) << testing::PrintToString(frame);
  EXPECT_NE(frame.find("\x0elq\x0fTrack #\x0eqk\x0f"), std::string::npos) << testing::PrintToString(frame);
  EXPECT_NE(frame.find("\x0ex\x0f^#?\x0ex\x0f"), std::string::npos) << testing::PrintToString(frame);
  // The set is off again at the end of every frame.
  screen.MoveCursor(4, 9);
  screen.Write("\xc8");
  const std::string next = painter.Frame(screen);
  EXPECT_NE(next.find("\x0em\x0f"), std::string::npos) << testing::PrintToString(next);
}

TEST(TerminalPainterTest, Farewell) {
  auto farewell = [](int last_row) {
    char buffer[48];
    return std::string(buffer, FormatFarewell(last_row, buffer, sizeof buffer));
  };
  EXPECT_EQ(farewell(0), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[H");
  EXPECT_EQ(farewell(7), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[7;1H\r\n");
  EXPECT_EQ(farewell(24), "\x1b[0m\x1b[?7h\x1b[?25h\x1b[24;1H\r\n");
  char small[10];
  EXPECT_EQ(FormatFarewell(24, small, sizeof small), sizeof small);
}

// ---------------------------------------------------------------------------
// The batch front end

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

TEST(BatchFrontEndTest, KeysComeTypedAheadThenTheInputEnds) {
  Pipe in;
  in.Write("ab\r\n\x1b[A\xc3\xa9\x1b");
  in.CloseWrite();
  BatchFrontEnd batch(in.fds[0], -1, false);
  const Screen screen;
  std::vector<std::string> keys;
  for (std::string k; !(k = batch.PollKey(screen)).empty();) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", key::kEnter, key::kUp, "\x82", key::kEsc}));
  EXPECT_EQ(batch.PollKey(screen), "");
  EXPECT_EQ(batch.WaitKey(screen), std::nullopt);
  EXPECT_EQ(batch.PollKey(screen), "");
}

TEST(BatchFrontEndTest, WaitKeyGivesTheKeysInOrder) {
  Pipe in;
  in.Write("x\x1b[3~");
  in.CloseWrite();
  BatchFrontEnd batch(in.fds[0], -1, false);
  const Screen screen;
  EXPECT_EQ(batch.WaitKey(screen), "x");
  EXPECT_EQ(batch.PollKey(screen), key::kDelete);
  EXPECT_EQ(batch.WaitKey(screen), std::nullopt);
}

// The input is read a chunk at a time: a sequence across the boundary of two
// reads decodes whole, and a long input gives every key.
TEST(BatchFrontEndTest, LongInputAcrossManyReads) {
  std::string input(4095, 'x');
  input += "\x1b[B";
  for (int i = 0; i < 100000; ++i) input += "\xe2\x96\x91";
  input += "\r";
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(WriteAll(fileno(file), input));
  ASSERT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
  BatchFrontEnd batch(fileno(file), -1, false);
  const Screen screen;
  std::size_t x = 0, down = 0, shade = 0, enter = 0, other = 0;
  for (std::string k; !(k = batch.PollKey(screen)).empty();) {
    (k == "x" ? x : k == key::kDown ? down : k == "\xb0" ? shade : k == key::kEnter ? enter : other)++;
  }
  std::fclose(file);
  EXPECT_EQ(x, 4095u);
  EXPECT_EQ(down, 1u);
  EXPECT_EQ(shade, 100000u);
  EXPECT_EQ(enter, 1u);
  EXPECT_EQ(other, 0u);
}

TEST(BatchFrontEndTest, AnInputThatFailsEndsTheInput) {
  BatchFrontEnd batch(-1, -1, false);
  const Screen screen;
  EXPECT_EQ(batch.PollKey(screen), "");
  EXPECT_EQ(batch.WaitKey(screen), std::nullopt);
}

TEST(BatchFrontEndTest, FinishWritesTheFinalScreen) {
  for (const bool ansi : {false, true}) {
    Pipe out;
    BatchFrontEnd batch(-1, out.fds[1], ansi);
    batch.Finish(SampleScreen(), 1);
    EXPECT_EQ(out.ReadAll(), DumpScreen(SampleScreen(), ansi));
  }
}

// ---------------------------------------------------------------------------
// The terminal front end on a pseudo-terminal

// A pseudo-terminal whose output a thread keeps reading, so that the front
// end's frames never block on a full buffer.
class Pty {
 public:
  explicit Pty(int columns = 80, int rows = 25) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    CloseMaster();
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  void Type(std::string_view bytes) { ASSERT_TRUE(WriteAll(master_, bytes)); }
  void CloseMaster() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // What the terminal received so far, once `expected_end` has come (or a
  // few seconds passed).
  std::string Output(std::string_view expected_end = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (output_.ends_with(expected_end) || std::chrono::steady_clock::now() > deadline) return output_;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  void ClearOutput() {
    std::lock_guard lock(mutex_);
    output_.clear();
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

termios Mode(int fd) {
  termios mode{};
  EXPECT_EQ(tcgetattr(fd, &mode), 0);
  return mode;
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::unique_ptr<TerminalFrontEnd> OpenOn(Pty& pty, ColourMode colours = ColourMode::kSgr16) {
  TerminalOptions options;
  options.colours = colours;
  std::string refusal;
  auto front_end = TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal);
  EXPECT_NE(front_end, nullptr) << refusal;
  return front_end;
}

// The farewell after a screen whose last row is 3, as the pty delivers it
// (output processing turns its LF into CR LF).
const std::string kFarewellAfterRow3 = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[3;1H\r\r\n";

Screen ThreeRows() {
  Screen s;
  s.Write("one");
  s.LineEnd();
  s.Write("two");
  s.LineEnd();
  s.Write("Your CD drive letter? ");
  return s;
}

TEST(TerminalFrontEndTest, RawModeWhileOpenTheSameModeAfterFinish) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = Mode(pty.slave());
  struct sigaction int_before{};
  sigaction(SIGINT, nullptr, &int_before);
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const termios raw = Mode(pty.slave());
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);
  struct sigaction int_during{};
  sigaction(SIGINT, nullptr, &int_during);
  EXPECT_NE(int_during.sa_handler, int_before.sa_handler);

  front_end->Finish(ThreeRows(), 0);
  EXPECT_TRUE(SameMode(Mode(pty.slave()), before));
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);
  struct sigaction int_after{};
  sigaction(SIGINT, nullptr, &int_after);
  EXPECT_EQ(int_after.sa_handler, int_before.sa_handler);

  // The final screen is shown, the terminal reset, the cursor below row 3.
  const std::string output = pty.Output(kFarewellAfterRow3);
  EXPECT_TRUE(output.ends_with(kFarewellAfterRow3)) << testing::PrintToString(output);
  ReplayTerminal terminal;
  terminal.Feed(output);
  terminal.ExpectShows(ThreeRows(), ColourMode::kSgr16);
  EXPECT_EQ(terminal.row(), 4);
  EXPECT_EQ(terminal.column(), 1);
  EXPECT_EQ(output.find("\x1b[?1049"), std::string::npos);
}

TEST(TerminalFrontEndTest, DestroyedWithoutFinishStillGivesTheTerminalBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = Mode(pty.slave());
  {
    auto front_end = OpenOn(pty);
    ASSERT_NE(front_end, nullptr);
    front_end->PollKey(ThreeRows());
  }
  EXPECT_TRUE(SameMode(Mode(pty.slave()), before));
  EXPECT_TRUE(pty.Output(kFarewellAfterRow3).ends_with(kFarewellAfterRow3));
}

TEST(TerminalFrontEndTest, KeysTypedBeforeTheStartAreKept) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.Type("d\r");
  pty.Output("d\r\n");  // echoed by the cooked terminal: the line is there
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  // Polled with a deadline: had the keys been thrown away, a wait would
  // wait for ever.
  const Screen screen;
  std::vector<std::string> keys;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (keys.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    if (std::string k = front_end->PollKey(screen); !k.empty()) keys.push_back(k);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"d", key::kEnter}));
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, WaitKeyShowsTheScreenBeforeItWaits) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  Screen screen = ThreeRows();
  pty.Type("\x1b[1;5D" "\xc3\xa9");
  EXPECT_EQ(front_end->WaitKey(screen), key::kLeft);
  EXPECT_EQ(front_end->WaitKey(screen), "\x82");
  ReplayTerminal terminal;
  terminal.Feed(pty.Output("\x1b[?25h"));
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  EXPECT_EQ(terminal.row(), 3);
  EXPECT_EQ(terminal.column(), 23);
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, LoneEscapeIsTheEscKeyAfterTheTimeout) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen;
  const auto start = std::chrono::steady_clock::now();
  pty.Type("\x1b");
  EXPECT_EQ(front_end->WaitKey(screen), key::kEsc);
  EXPECT_GE(std::chrono::steady_clock::now() - start, TerminalOptions{}.escape_timeout);

  // A sequence in one write is its key...
  pty.Type("\x1b[A");
  EXPECT_EQ(front_end->WaitKey(screen), key::kUp);
  // ... but ESC and "[A" typed apart, while the program waits, are three.
  std::thread typist([&pty] {
    pty.Type("\x1b");
    std::this_thread::sleep_for(3 * TerminalOptions{}.escape_timeout);
    pty.Type("[A");
  });
  EXPECT_EQ(front_end->WaitKey(screen), key::kEsc);
  typist.join();
  EXPECT_EQ(front_end->WaitKey(screen), "[");
  EXPECT_EQ(front_end->WaitKey(screen), "A");
  front_end->Finish(screen, 0);
}

// Bytes 60 ms apart, as over a slow link: within ESCDELAY's 100 ms they are
// one key, past its 30 ms they are ESC and what follows.
TEST(TerminalFrontEndTest, TheEscapeDelayComesFromEscdelay) {
  struct Case {
    const char* escdelay;
    std::string rest;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"100", "[B", {key::kDown}},
      {"100", "x", {key::Alt('x')}},
      {"30", "[B", {key::kEsc, "[", "B"}},
      {"30", "x", {key::kEsc, "x"}},
  };
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TerminalOptions options;
    options.escape_timeout = EscapeDelay(c.escdelay);
    std::string refusal;
    auto front_end = TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal);
    ASSERT_NE(front_end, nullptr) << refusal;
    const Screen screen;
    std::thread typist([&pty, &c] {
      pty.Type("\x1b");
      std::this_thread::sleep_for(60ms);
      pty.Type(c.rest);
    });
    std::vector<std::string> keys;
    while (keys.size() < c.keys.size()) {
      const std::optional<std::string> k = front_end->WaitKey(screen);
      if (!k) break;
      keys.push_back(*k);
    }
    typist.join();
    EXPECT_EQ(keys, c.keys) << "ESCDELAY=" << c.escdelay << " then " << c.rest;
    front_end->Finish(screen, 0);
  }
}

TEST(TerminalFrontEndTest, PollKeyNeverWaits) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen;
  EXPECT_EQ(front_end->PollKey(screen), "");
  // A lone ESC comes from polls too, once its timeout has run out.
  pty.Type("q\x1b");
  std::vector<std::string> keys;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (keys.size() < 2 && std::chrono::steady_clock::now() < deadline) {
    if (std::string k = front_end->PollKey(screen); !k.empty()) keys.push_back(k);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"q", key::kEsc}));
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, FinishShowsAScreenThatPollsHadNotShownYet) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  Screen screen;
  for (int i = 0; i < 50; ++i) {
    screen.Write("progress ");
    front_end->PollKey(screen);
  }
  screen.LineEnd();
  screen.Write("done");
  front_end->Finish(screen, 0);
  ReplayTerminal terminal;
  const std::string farewell = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[7;1H\r\r\n";
  terminal.Feed(pty.Output(farewell));
  terminal.ExpectShows(screen, ColourMode::kSgr16);
}

TEST(TerminalFrontEndTest, ResizeAndContinueRedrawEverything) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen = ThreeRows();
  pty.Type("a");
  EXPECT_EQ(front_end->WaitKey(screen), "a");
  pty.Output("\x1b[?25h");
  pty.ClearOutput();
  pty.Type("b");
  EXPECT_EQ(front_end->WaitKey(screen), "b");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pty.Output(), "") << "nothing changed, nothing drawn";

  raise(SIGWINCH);
  pty.Type("c");
  EXPECT_EQ(front_end->WaitKey(screen), "c");
  ReplayTerminal after_resize;
  after_resize.Feed(pty.Output("\x1b[?25h"));
  EXPECT_EQ(after_resize.erases(), 1);
  after_resize.ExpectShows(screen, ColourMode::kSgr16);

  // Continued after a stop it did not see coming, the program finds the
  // terminal as the shell left it: raw mode again, and a full redraw.
  pty.ClearOutput();
  termios cooked = Mode(pty.slave());
  cooked.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &cooked), 0);
  raise(SIGCONT);
  EXPECT_EQ(Mode(pty.slave()).c_lflag & (ICANON | ECHO), 0u);
  pty.Type("d");
  EXPECT_EQ(front_end->WaitKey(screen), "d");
  ReplayTerminal after_continue;
  after_continue.Feed(pty.Output("\x1b[?25h"));
  EXPECT_EQ(after_continue.erases(), 1);
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, AHungUpTerminalEndsTheInput) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen;
  pty.Type("k");
  EXPECT_EQ(front_end->WaitKey(screen), "k");
  // SIGHUP would end a real program here; the test process has no
  // controlling terminal, so only the end of the input shows.
  pty.CloseMaster();
  EXPECT_EQ(front_end->WaitKey(screen), std::nullopt);
  EXPECT_EQ(front_end->PollKey(screen), "");
  front_end->Finish(screen, 1);
}

// A hang-up right after a resize, with SIGHUP ignored (as under nohup): the
// end of the input must be seen as such, whatever errno the resize's
// wake-up left behind, and not be read again and again for ever.
TEST(TerminalFrontEndTest, AHangUpAfterAResizeEndsTheInputWithSighupIgnored) {
  struct sigaction hup_before{};
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &hup_before);
  {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    auto front_end = OpenOn(pty);
    ASSERT_NE(front_end, nullptr);
    const Screen screen;
    pty.Type("k");
    EXPECT_EQ(front_end->WaitKey(screen), "k");
    raise(SIGWINCH);
    pty.CloseMaster();
    auto waited = std::async(std::launch::async, [&] { return front_end->WaitKey(screen); });
    if (waited.wait_for(5s) != std::future_status::ready) {
      ADD_FAILURE() << "WaitKey never saw the hang-up";
      std::fflush(stdout);
      std::_Exit(1);  // the front end is still spinning in another thread
    }
    EXPECT_EQ(waited.get(), std::nullopt);
    front_end->Finish(screen, 1);
  }
  sigaction(SIGHUP, &hup_before, nullptr);
}

// Open on a terminal it must refuse: nullptr, `refusal` as the reason, told
// to be unfit for the screen, and the terminal neither changed nor written to.
void ExpectRefusedUntouched(Pty& pty, const TerminalOptions& options, const std::string& refusal_expected) {
  ASSERT_TRUE(pty.ok());
  const termios before = Mode(pty.slave());
  std::string refusal;
  bool unfit = false;
  EXPECT_EQ(TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal, &unfit), nullptr);
  EXPECT_EQ(refusal, refusal_expected);
  EXPECT_TRUE(unfit);
  EXPECT_TRUE(SameMode(Mode(pty.slave()), before));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pty.Output(), "");
}

TEST(TerminalFrontEndTest, ASmallTerminalIsRefusedUntouched) {
  for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{70, 20}, {79, 40}, {200, 23}}) {
    Pty pty(columns, rows);
    ExpectRefusedUntouched(pty, TerminalOptions{},
                           "dubsort: the terminal is " + std::to_string(columns) + " columns by " +
                               std::to_string(rows) +
                               " rows; Dubsort needs at least 80 columns by 24 rows. Enlarge the window and start "
                               "it again.\n");
  }
}

// TERM=dumb, or an entry without cursor addressing: refused before anything
// is changed, the reason and the way out on one line.
TEST(TerminalFrontEndTest, ATerminalThatCannotMoveItsCursorIsRefusedUntouched) {
  Pty pty;
  TerminalOptions options;
  options.moves_cursor = false;
  options.term = "dumb";
  ExpectRefusedUntouched(pty, options,
                         "dubsort: this terminal (TERM=dumb) cannot move its cursor, and Dubsort draws a whole "
                         "screen; run it in a terminal window, or pipe its keys in.\n");
}

// Shrunk while it waits: the notice, keys still taken, and once the terminal
// is large enough the whole screen again.
TEST(TerminalFrontEndTest, ShrunkBelowTheScreenShowsTheNoticeAndKeepsTheKeys) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  Screen screen = ThreeRows();
  pty.Type("a");
  EXPECT_EQ(front_end->WaitKey(screen), "a");
  pty.Output("\x1b[?25h");
  pty.ClearOutput();

  auto resize = [&pty](int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(ioctl(pty.slave(), TIOCSWINSZ, &size), 0);
    raise(SIGWINCH);
  };
  resize(60, 18);
  pty.Type("b");
  EXPECT_EQ(front_end->WaitKey(screen), "b");
  screen.Write("b");
  pty.Type("c");
  EXPECT_EQ(front_end->WaitKey(screen), "c");
  // Centred in 60x18: row 9, column 8.
  const std::string notice_frame = "\x1b[9;8H" + std::string(TerminalPainter::kNotice) + "\x1b[?7h";
  const std::string notice = pty.Output(notice_frame);
  EXPECT_TRUE(notice.ends_with(notice_frame)) << testing::PrintToString(notice);
  EXPECT_EQ(notice.find("Your CD"), std::string::npos) << "the screen was drawn into a small terminal";

  pty.ClearOutput();
  resize(80, 24);
  pty.Type("d");
  EXPECT_EQ(front_end->WaitKey(screen), "d");
  ReplayTerminal terminal;
  terminal.Feed(pty.Output("\x1b[?25h"));
  EXPECT_EQ(terminal.erases(), 1);
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, ExactlyEightyByTwentyFourIsEnough) {
  Pty pty(80, 24);
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  front_end->Finish(Screen{}, 0);
}

TEST(TerminalFrontEndTest, OnlyOneAtATime) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto first = OpenOn(pty);
  ASSERT_NE(first, nullptr);
  std::string refusal;
  EXPECT_EQ(TerminalFrontEnd::Open(pty.slave(), pty.slave(), TerminalOptions{}, refusal), nullptr);
  EXPECT_NE(refusal, "");
  first->Finish(Screen{}, 0);
  auto second = OpenOn(pty);
  EXPECT_NE(second, nullptr);
}

TEST(TerminalFrontEndTest, NotATerminalIsRefused) {
  Pipe pipe;
  std::string refusal;
  EXPECT_EQ(TerminalFrontEnd::Open(pipe.fds[0], pipe.fds[1], TerminalOptions{}, refusal), nullptr);
  EXPECT_TRUE(refusal.starts_with("dubsort: cannot use the terminal")) << refusal;
}

}  // namespace
}  // namespace dubsort
