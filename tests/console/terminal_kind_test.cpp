/*
 * Checks what ReadTerminalKind reports for terminfo entries: cursor addressing, number of colours
 * and line-drawing strings. Stock entries cover the usual cases, and bad names must give nullopt.
 * The last test compiles an entry into a temporary database, points TERMINFO at it for one lookup,
 * then restores the environment.
 */
#include "console/terminal_kind.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace dubsort {
namespace {

// xterm's entry is in every terminfo database (Debian: ncurses-base).
bool HaveTerminfo() { return ReadTerminalKind("xterm").has_value(); }

TEST(TerminalKindTest, WhatTheEntriesSay) {
  // This skip also guards the unchecked xterm-> below, since it has just shown that the entry can
  // be read.
  if (!HaveTerminfo()) GTEST_SKIP() << "built without terminfo (-DDUBSORT_TERMINFO=OFF or libncurses-dev missing)";
  const std::optional<TerminalKind> xterm = ReadTerminalKind("xterm");
  EXPECT_TRUE(xterm->addresses_cursor);
  EXPECT_GE(xterm->colours, 8);
  EXPECT_FALSE(xterm->enter_line_drawing.empty());
  EXPECT_FALSE(xterm->exit_line_drawing.empty());
  EXPECT_NE(xterm->line_drawing_pairs.find('q'), std::string::npos);

  const std::optional<TerminalKind> dumb = ReadTerminalKind("dumb");
  ASSERT_TRUE(dumb.has_value());
  EXPECT_FALSE(dumb->addresses_cursor);
  // An entry that states no number of colours gives -1, not 0.
  EXPECT_EQ(dumb->colours, -1);
  EXPECT_EQ(dumb->enter_line_drawing, "");

  const std::optional<TerminalKind> vt100 = ReadTerminalKind("vt100");
  ASSERT_TRUE(vt100.has_value());
  EXPECT_TRUE(vt100->addresses_cursor);
  EXPECT_EQ(vt100->colours, -1) << "no colours";
  EXPECT_FALSE(vt100->enter_line_drawing.empty());
}

TEST(TerminalKindTest, NoEntryNoKind) {
  EXPECT_EQ(ReadTerminalKind(nullptr), std::nullopt);
  EXPECT_EQ(ReadTerminalKind(""), std::nullopt);
  EXPECT_EQ(ReadTerminalKind("no-such-terminal-anywhere"), std::nullopt);
  EXPECT_EQ(ReadTerminalKind("../../../etc/passwd"), std::nullopt);
}

// An entry of our own, compiled with tic into a database of our own: two
// colours and no cursor addressing.
TEST(TerminalKindTest, AnEntryOfItsOwn) {
  if (!HaveTerminfo()) GTEST_SKIP() << "built without terminfo";
  if (system("tic -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed (ncurses-bin)";
  char folder[] = "/tmp/dubsort-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string source = std::string(folder) + "/entry.src";
  // The temporary stream is closed at the end of this statement, so the source is complete on disk
  // before tic reads it.
  std::ofstream(source) << "dubsort-nocup|a terminal without cursor addressing,\n"
                           "\tam, cols#80, lines#24, colors#2,\n"
                           "\tbel=^G, cr=\\r, cud1=\\n,\n";
  ASSERT_EQ(system(("tic -x -o " + std::string(folder) + " " + source + " 2>/dev/null").c_str()), 0);
  const char* saved = std::getenv("TERMINFO");
  // Copied because setenv may invalidate the pointer from getenv; nullopt keeps "unset" apart from
  // "set but empty".
  const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("TERMINFO", folder, 1);
  const std::optional<TerminalKind> kind = ReadTerminalKind("dubsort-nocup");
  if (before) {
    setenv("TERMINFO", before->c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
  std::filesystem::remove_all(folder);
  // Asserted only after the clean-up: a failed ASSERT returns at once and would leave TERMINFO
  // pointing at the temporary folder.
  ASSERT_TRUE(kind.has_value());
  EXPECT_FALSE(kind->addresses_cursor);
  // From colors#2 in the entry above.
  EXPECT_EQ(kind->colours, 2);
}

}  // namespace
}  // namespace dubsort
