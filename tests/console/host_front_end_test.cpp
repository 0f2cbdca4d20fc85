/*
 * Checks how TERM, NO_COLOR, ESCDELAY and a UTF-8 flag, passed in as plain arguments, become one
 * set of terminal options. The first test holds with or without terminfo; the second needs its
 * entries and skips itself when xterm cannot be read.
 */
#include "console/host_front_end.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal_kind.h"

namespace dubsort {
namespace {

// Every build: what TERM, NO_COLOR, ESCDELAY and the locale decide alone.
TEST(TerminalOptionsForTest, WithoutAnEntry) {
  // A null pointer stands for an unset variable; the last argument says whether the locale is
  // UTF-8.
  const TerminalOptions unset = TerminalOptionsFor(nullptr, nullptr, nullptr, true);
  EXPECT_TRUE(unset.moves_cursor);
  EXPECT_EQ(unset.colours, ColourMode::kSgr16);
  EXPECT_TRUE(unset.glyphs.utf8());
  EXPECT_EQ(unset.escape_timeout.count(), 100);

  EXPECT_FALSE(TerminalOptionsFor("dumb", nullptr, nullptr, true).moves_cursor);
  EXPECT_EQ(TerminalOptionsFor("dumb", nullptr, nullptr, true).term, "dumb");
  EXPECT_EQ(TerminalOptionsFor(nullptr, "1", nullptr, true).colours, ColourMode::kNoColour);
  EXPECT_EQ(TerminalOptionsFor(nullptr, nullptr, "250", true).escape_timeout.count(), 250);

  const TerminalOptions c_locale = TerminalOptionsFor(nullptr, nullptr, nullptr, false);
  EXPECT_FALSE(c_locale.glyphs.utf8());
  // With no sequence to switch line drawing on, the corner 0xC9 must come as plain ASCII.
  EXPECT_EQ(c_locale.glyphs.enter(), "");
  EXPECT_EQ(c_locale.glyphs.Of(0xC9).bytes, "+");
}

// With terminfo: what the entries say.
TEST(TerminalOptionsForTest, FromTheEntry) {
  // Only xterm is probed, yet the linux and vt100 expectations below depend on their own entries
  // too.
  if (!ReadTerminalKind("xterm")) GTEST_SKIP() << "built without terminfo";
  const TerminalOptions xterm = TerminalOptionsFor("xterm", nullptr, nullptr, true);
  EXPECT_TRUE(xterm.moves_cursor);
  EXPECT_EQ(xterm.colours, ColourMode::kSgr16);
  EXPECT_TRUE(xterm.glyphs.utf8());

  // Same entry, other locale: the box glyphs now come from the terminal's line-drawing set,
  // switched on by ESC ( 0.
  const TerminalOptions xterm_c = TerminalOptionsFor("xterm", nullptr, nullptr, false);
  EXPECT_FALSE(xterm_c.glyphs.utf8());
  EXPECT_EQ(xterm_c.glyphs.enter(), "\x1b(0");
  EXPECT_TRUE(xterm_c.glyphs.Of(0xC9).line_drawing);

  EXPECT_EQ(TerminalOptionsFor("linux", nullptr, nullptr, true).colours, ColourMode::kBoldBright);
  EXPECT_EQ(TerminalOptionsFor("vt100", nullptr, nullptr, true).colours, ColourMode::kNoColour) << "no colours";
  EXPECT_TRUE(TerminalOptionsFor("vt100", nullptr, nullptr, true).moves_cursor);
  // A name without an entry gets the cursor movement and 16 colours of an unset TERM, unlike
  // "dumb".
  EXPECT_TRUE(TerminalOptionsFor("no-such-terminal-anywhere", nullptr, nullptr, true).moves_cursor);
  EXPECT_EQ(TerminalOptionsFor("no-such-terminal-anywhere", nullptr, nullptr, true).colours, ColourMode::kSgr16);
}

}  // namespace
}  // namespace dubsort
