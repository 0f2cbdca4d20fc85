#include "console/keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace dubsort {
namespace {

using Keys = std::vector<std::string>;

// Decodes piped input: all of `bytes`, then the end of the input.
Keys Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  decoder.Feed(bytes, keys);
  decoder.Flush(keys);
  return Keys(keys.begin(), keys.end());
}

// Feeds `bytes` cut at the given points, then ends the input.
Keys DecodeInPieces(std::string_view bytes, const std::vector<std::size_t>& cuts) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    decoder.Feed(bytes.substr(from, cut - from), keys);
    from = cut;
  }
  decoder.Feed(bytes.substr(from), keys);
  decoder.Flush(keys);
  return Keys(keys.begin(), keys.end());
}

std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }

struct Row {
  std::string bytes;
  Keys keys;
};

const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      // Printable keys come as themselves.
      {"a", {"a"}},
      {"Az 9", {"A", "z", " ", "9"}},
      {"~[O", {"~", "[", "O"}},

      // ENTER: CR, LF and CR LF are one ENTER each; LF CR is two.
      {"\r", {key::kEnter}},
      {"\n", {key::kEnter}},
      {"\r\n", {key::kEnter}},
      {"\r\r", {key::kEnter, key::kEnter}},
      {"\n\n", {key::kEnter, key::kEnter}},
      {"\n\r", {key::kEnter, key::kEnter}},
      {"\r\n\r\n", {key::kEnter, key::kEnter}},
      {"d\r\nx", {"d", key::kEnter, "x"}},

      // BACKSPACE from DEL (127) or BS (8); TAB; control codes as the PC
      // gives them for CTRL+letter; NUL as the PC's CTRL+@.
      {"\x7f", {key::kBackspace}},
      {"\b", {key::kBackspace}},
      {"\t", {key::kTab}},
      {"\x01\x1a", {"\x01", "\x1a"}},
      {std::string(1, '\0'), {key::Extended(3)}},

      // ESC: alone, or followed by anything that does not start a sequence.
      {Esc(""), {key::kEsc}},
      {Esc("x"), {key::kEsc, "x"}},
      {Esc("\r"), {key::kEsc, key::kEnter}},
      {Esc(Esc("")), {key::kEsc, key::kEsc}},
      {Esc(Esc("[A")), {key::kEsc, key::kUp}},
      {"x" + Esc(""), {"x", key::kEsc}},

      // Arrows: CSI (normal mode) and SS3 (application mode).
      {Esc("[A"), {key::kUp}},
      {Esc("[B"), {key::kDown}},
      {Esc("[C"), {key::kRight}},
      {Esc("[D"), {key::kLeft}},
      {Esc("OA"), {key::kUp}},
      {Esc("OB"), {key::kDown}},
      {Esc("OC"), {key::kRight}},
      {Esc("OD"), {key::kLeft}},

      // HOME and END in all their forms: xterm, the Linux console and
      // screen (1~ 4~), rxvt (7~ 8~), xterm normal and application mode.
      {Esc("[H"), {key::kHome}},
      {Esc("[F"), {key::kEnd}},
      {Esc("OH"), {key::kHome}},
      {Esc("OF"), {key::kEnd}},
      {Esc("[1~"), {key::kHome}},
      {Esc("[4~"), {key::kEnd}},
      {Esc("[7~"), {key::kHome}},
      {Esc("[8~"), {key::kEnd}},

      // The editing keypad.
      {Esc("[2~"), {key::kInsert}},
      {Esc("[3~"), {key::kDelete}},
      {Esc("[5~"), {key::kPageUp}},
      {Esc("[6~"), {key::kPageDown}},

      // F1-F4: xterm's SS3, the Linux console's "[[", rxvt's 11~ .. 14~.
      {Esc("OP"), {key::Extended(59)}},
      {Esc("OQ"), {key::Extended(60)}},
      {Esc("OR"), {key::Extended(61)}},
      {Esc("OS"), {key::Extended(62)}},
      {Esc("[[A"), {key::Extended(59)}},
      {Esc("[[B"), {key::Extended(60)}},
      {Esc("[[C"), {key::Extended(61)}},
      {Esc("[[D"), {key::Extended(62)}},
      {Esc("[[E"), {key::Extended(63)}},
      {Esc("[11~"), {key::Extended(59)}},
      {Esc("[12~"), {key::Extended(60)}},
      {Esc("[13~"), {key::Extended(61)}},
      {Esc("[14~"), {key::Extended(62)}},

      // F5-F12: the VT220 numbers, with their gaps at 16 and 22.
      {Esc("[15~"), {key::Extended(63)}},
      {Esc("[17~"), {key::Extended(64)}},
      {Esc("[18~"), {key::Extended(65)}},
      {Esc("[19~"), {key::Extended(66)}},
      {Esc("[20~"), {key::Extended(67)}},
      {Esc("[21~"), {key::Extended(68)}},
      {Esc("[23~"), {key::Extended(133)}},
      {Esc("[24~"), {key::Extended(134)}},

      // Modifiers are dropped: the plain key comes.
      {Esc("[1;5A"), {key::kUp}},
      {Esc("[1;2B"), {key::kDown}},
      {Esc("[1;3C"), {key::kRight}},
      {Esc("[1;5H"), {key::kHome}},
      {Esc("[1;2F"), {key::kEnd}},
      {Esc("[3;5~"), {key::kDelete}},
      {Esc("[5;3~"), {key::kPageUp}},
      {Esc("[15;2~"), {key::Extended(63)}},
      {Esc("[24;8~"), {key::Extended(134)}},
      {Esc("[1;2P"), {key::Extended(59)}},
      {Esc("[1;5S"), {key::Extended(62)}},
      {Esc("O5A"), {key::kUp}},
      {Esc("O2P"), {key::Extended(59)}},
      {Esc("[a"), {key::kUp}},     // rxvt SHIFT+UP
      {Esc("Od"), {key::kLeft}},   // rxvt CTRL+LEFT
      {Esc("[2^"), {key::kInsert}},  // rxvt CTRL+INS
      {Esc("[3$"), {key::kDelete}},  // rxvt SHIFT+DEL
      {Esc("[7@"), {key::kHome}},    // rxvt CTRL+SHIFT+HOME
      {Esc("[Z"), {key::kShiftTab}},

      // A terminal left in keypad mode still gives digits and ENTER.
      {Esc("Op") + Esc("Oy") + Esc("OM"), {"0", "9", key::kEnter}},
      {Esc("Ok") + Esc("Om"), {"+", "-"}},

      // Unknown sequences are swallowed whole, and the key after them comes.
      {Esc("[E") + "x", {"x"}},
      {Esc("[G") + "x", {"x"}},
      {Esc("[99~") + "x", {"x"}},
      {Esc("[16~") + "x", {"x"}},
      {Esc("[25~") + "x", {"x"}},
      {Esc("[200~") + "x", {"x"}},
      {Esc("[?1;2c") + "x", {"x"}},
      {Esc("[<0;10;5M") + "x", {"x"}},
      {Esc("[12;5R") + "x", {"x"}},
      {Esc("[I") + Esc("[O") + "x", {"x"}},
      {Esc("[[Z") + "x", {"x"}},
      {Esc("[[1") + "x", {"x"}},
      {Esc("Oz") + "x", {"x"}},
      {Esc("[1;2;3;4;5;6;7;8;9;10;11;12;13A") + "x", {key::kUp, "x"}},
      {Esc("[" + std::string(500, '1') + "~") + "x", {"x"}},
      {Esc("[" + std::string(500, ';') + "A") + "x", {"x"}},

      // A control byte breaks a sequence off; it is a key of its own.
      {Esc("[\r"), {key::kEnter}},
      {Esc("[1;\x7f"), {key::kBackspace}},
      {Esc("O\t"), {key::kTab}},
      {Esc("[[\r"), {key::kEnter}},
      {Esc("[1") + Esc("[B"), {key::kDown}},
      {Esc("[\r\n"), {key::kEnter}},

      // Cut off by the end of the input: a lone ESC is the ESC key; a
      // sequence already begun gives nothing.
      {"x" + Esc("["), {"x"}},
      {"x" + Esc("O"), {"x"}},
      {"x" + Esc("[1;5"), {"x"}},
      {"x" + Esc("[["), {"x"}},

      // UTF-8 becomes code page 437 where the code page has the character.
      {"\xc3\xa9", {"\x82"}},                    // é
      {"\xc3\x87\xc3\xbc", {"\x80", "\x81"}},    // Ç ü
      {"\xc2\xa3", {"\x9c"}},                    // £
      {"\xe2\x95\x94\xe2\x95\x90", {"\xc9", "\xcd"}},  // ╔ ═
      {"\xe2\x96\x91", {"\xb0"}},                // ░
      {"\xe2\x86\x91", {"\x18"}},                // ↑, the PC's glyph 24
      {"\xc2\xa0", {"\xff"}},                    // no-break space
      {"\xce\xb2\xc3\x9f", {"\xe1", "\xe1"}},    // Greek beta and sharp s share 225
      {"\xce\xbc\xc2\xb5", {"\xe6", "\xe6"}},    // Greek mu and the micro sign share 230
      {"\xe2\x84\xa6\xce\xa9", {"\xea", "\xea"}},  // the ohm sign and Greek omega share 234
      {"\xcf\x80", {"\xe3"}},                    // π

      // ... and is dropped where it has not.
      {"a\xe2\x82\xac" "b", {"a", "b"}},         // €
      {"a\xf0\x9f\x98\x80" "b", {"a", "b"}},     // an emoji
      {"a\xef\xbf\xbd" "b", {"a", "b"}},         // the replacement character
      {"a\xc3\xbf" "b", {"a", "\x98", "b"}},     // ÿ is there

      // Malformed UTF-8 is dropped, and never swallows a good byte after it.
      {"a\x80" "b", {"a", "b"}},                 // stray continuation
      {"a\xbf\xbf" "b", {"a", "b"}},
      {"a\xc3" "b", {"a", "b"}},                 // cut short by ASCII
      {"a\xc3\r", {"a", key::kEnter}},
      {"a\xe2\x95" "b", {"a", "b"}},
      {"a\xc0\xaf" "b", {"a", "b"}},             // overlong "/"
      {"a\xe0\x80\xaf" "b", {"a", "b"}},         // overlong "/"
      {"a\xed\xa0\x80" "b", {"a", "b"}},         // surrogate
      {"a\xf4\x90\x80\x80" "b", {"a", "b"}},     // past U+10FFFF
      {"a\xf5\xff\xfe" "b", {"a", "b"}},         // bytes UTF-8 never uses
      {"a\xc3\xc3\xa9", {"a", "\x82"}},          // a new lead starts afresh
      {"a\xc3" + Esc("[A"), {"a", key::kUp}},
      {"a\xe2\x95", {"a"}},                      // cut off by the end
  };
  return rows;
}

TEST(KeyDecoderTest, Table) {
  for (const Row& row : Table()) {
    EXPECT_EQ(Decode(row.bytes), row.keys) << "bytes: " << testing::PrintToString(row.bytes);
  }
}

// Every row again, cut into two pieces at every point and into single bytes:
// the pieces decode as the whole does.
TEST(KeyDecoderTest, TableRowsInPieces) {
  for (const Row& row : Table()) {
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) {
      EXPECT_EQ(DecodeInPieces(row.bytes, {cut}), row.keys)
          << "bytes: " << testing::PrintToString(row.bytes) << " cut at " << cut;
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < row.bytes.size(); ++cut) every_byte.push_back(cut);
    EXPECT_EQ(DecodeInPieces(row.bytes, every_byte), row.keys) << "bytes: " << testing::PrintToString(row.bytes);
  }
}

// One long input with every kind of key, cut at every point, and cut at
// every pair of points a few bytes apart (which lands both cuts inside one
// sequence or character).
TEST(KeyDecoderTest, LongInputDecodesTheSameAtEverySplit) {
  std::string input;
  for (const Row& row : Table()) input += row.bytes + "|";
  const Keys whole = Decode(input);
  ASSERT_GT(whole.size(), 200u);
  for (std::size_t cut = 1; cut < input.size(); ++cut) {
    ASSERT_EQ(DecodeInPieces(input, {cut}), whole) << "cut at " << cut;
    for (std::size_t gap = 1; gap <= 4 && cut + gap < input.size(); ++gap) {
      ASSERT_EQ(DecodeInPieces(input, {cut, cut + gap}), whole) << "cuts at " << cut << " and " << cut + gap;
    }
  }
}

// ---- ALT keys, as a terminal sends them --------------------------------------

// Decodes terminal input cut at `cut` (0: whole); with `delay_passed` the
// escape delay runs out at the cut, as when the bytes after it came too late.
Keys DecodeTerminal(std::string_view bytes, std::size_t cut = 0, bool delay_passed = false) {
  KeyDecoder decoder(true);
  std::deque<std::string> keys;
  decoder.Feed(bytes.substr(0, cut), keys);
  if (delay_passed) decoder.Flush(keys);
  decoder.Feed(bytes.substr(cut), keys);
  decoder.Flush(keys);
  return Keys(keys.begin(), keys.end());
}

const std::vector<Row>& AltTable() {
  static const std::vector<Row> rows = {
      // ALT with a letter, in either case: the PC's scan code for the key.
      {Esc("x"), {key::Extended(45)}},
      {Esc("X"), {key::Extended(45)}},
      {Esc("q"), {key::Extended(16)}},
      {Esc("p"), {key::Extended(25)}},
      {Esc("a"), {key::Extended(30)}},
      {Esc("l"), {key::Extended(38)}},
      {Esc("z"), {key::Extended(44)}},
      {Esc("m"), {key::Extended(50)}},
      // The digit row, shifted or not: 120-131.
      {Esc("1"), {key::Extended(120)}},
      {Esc("9"), {key::Extended(128)}},
      {Esc("0"), {key::Extended(129)}},
      {Esc("-"), {key::Extended(130)}},
      {Esc("="), {key::Extended(131)}},
      {Esc("!"), {key::Extended(120)}},
      {Esc("+"), {key::Extended(131)}},
      // The other keys of the main block.
      {Esc("]"), {key::Extended(27)}},
      {Esc(";"), {key::Extended(39)}},
      {Esc("'"), {key::Extended(40)}},
      {Esc("`"), {key::Extended(41)}},
      {Esc("\\"), {key::Extended(43)}},
      {Esc(","), {key::Extended(51)}},
      {Esc("/"), {key::Extended(53)}},
      {Esc("?"), {key::Extended(53)}},
      {Esc(" "), {key::Extended(57)}},
      // Keys around them come as before; sequences stay sequences.
      {"a" + Esc("x") + "b", {"a", key::Extended(45), "b"}},
      {Esc("x") + Esc("[B"), {key::Extended(45), key::kDown}},
      {Esc("[B"), {key::kDown}},
      {Esc("OP"), {key::Extended(59)}},
      // ESC before ESC, a control byte or UTF-8 is still the ESC key.
      {Esc(Esc("")), {key::kEsc, key::kEsc}},
      {Esc("\r"), {key::kEsc, key::kEnter}},
      {Esc("\xc3\xa9"), {key::kEsc, "\x82"}},
  };
  return rows;
}

// Within the escape delay, at every split point, ESC and the next byte are
// one key.
TEST(KeyDecoderTest, AltKeysAtEverySplitWithinTheDelay) {
  for (const Row& row : AltTable()) {
    for (std::size_t cut = 0; cut < row.bytes.size(); ++cut) {
      EXPECT_EQ(DecodeTerminal(row.bytes, cut), row.keys)
          << "bytes: " << testing::PrintToString(row.bytes) << " cut at " << cut;
    }
  }
}

// After the delay the ESC has been the ESC key: what follows is decoded
// afresh, a letter as the letter, "[B" as its two characters.
TEST(KeyDecoderTest, AfterTheDelayEscAndTheNextKeyAreTwo) {
  const std::vector<Row> rows = {
      {Esc("x"), {key::kEsc, "x"}},
      {Esc("X"), {key::kEsc, "X"}},
      {Esc("1"), {key::kEsc, "1"}},
      {Esc("[B"), {key::kEsc, "[", "B"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecodeTerminal(row.bytes, 1, true), row.keys) << "bytes: " << testing::PrintToString(row.bytes);
  }
}

// Piped input knows no delay: ESC x stays ESC and x there.
TEST(KeyDecoderTest, PipedInputHasNoAltKeys) {
  EXPECT_EQ(Decode(Esc("x")), (Keys{key::kEsc, "x"}));
  EXPECT_EQ(Decode(Esc("1")), (Keys{key::kEsc, "1"}));
}

TEST(EscapeDelayTest, FromEscdelayInMilliseconds) {
  struct Case {
    const char* escdelay;
    int milliseconds;
  };
  const Case cases[] = {
      {nullptr, 100}, {"", 100},    {"250", 250},   {"0", 0},     {"10000", 10000}, {"10001", 100},
      {"-5", 100},    {"abc", 100}, {"25ms", 100},  {" 25", 100}, {"99999999999999999999", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeDelay(c.escdelay).count(), c.milliseconds) << (c.escdelay ? c.escdelay : "(unset)");
  }
}

// Flush settles whatever is kept: the next byte starts afresh, where it
// would have ended the sequence or the character.
TEST(KeyDecoderTest, FlushLeavesNothingPending) {
  struct Case {
    std::string cut_off;
    std::string next;
    Keys keys;  // of `next`
  };
  const Case cases[] = {
      {Esc("["), "A", {"A"}},
      {Esc("[1;5"), "A", {"A"}},
      {Esc("O"), "A", {"A"}},
      {Esc("[["), "A", {"A"}},
      {"\xe2\x95", "\x90", {}},  // a continuation byte alone is malformed
      {"\xc3", "\xa9", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.Feed(c.cut_off, keys);
    decoder.Flush(keys);
    EXPECT_TRUE(keys.empty()) << testing::PrintToString(c.cut_off);
    decoder.Feed(c.next, keys);
    EXPECT_EQ(Keys(keys.begin(), keys.end()), c.keys) << testing::PrintToString(c.cut_off);
  }
}

// Only an ESC kept alone is pending as a lone ESC; the rest of a sequence or
// of a UTF-8 character is kept all the same, and makes its key.
TEST(KeyDecoderTest, PendingTellsALoneEscapeFromABegunSequence) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  EXPECT_FALSE(decoder.pending_lone_escape());
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(decoder.pending_lone_escape());
  decoder.Feed("[", keys);
  EXPECT_FALSE(decoder.pending_lone_escape());
  decoder.Feed("1;5", keys);
  EXPECT_FALSE(decoder.pending_lone_escape());
  decoder.Feed("B", keys);
  EXPECT_FALSE(decoder.pending_lone_escape());
  decoder.Feed("\xe2\x95", keys);
  EXPECT_FALSE(decoder.pending_lone_escape());
  EXPECT_EQ(Keys(keys.begin(), keys.end()), (Keys{key::kDown}));
  decoder.Feed("\x90", keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), (Keys{key::kDown, "\xcd"}));
}

// The terminal's lone-ESC timeout: Flush while an ESC waits gives the ESC
// key, and what comes after it is decoded afresh, "[A" included.
TEST(KeyDecoderTest, FlushAfterALoneEscapeGivesEscAndStartsAfresh) {
  KeyDecoder decoder;
  std::deque<std::string> keys;
  decoder.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  decoder.Flush(keys);
  decoder.Feed("[A", keys);
  decoder.Flush(keys);
  EXPECT_EQ(Keys(keys.begin(), keys.end()), (Keys{key::kEsc, "[", "A"}));
}

// Garbage of every byte value, in a fixed pseudo-random order: no crash, no
// key that is not a PC key text, and nothing left pending after the end.
TEST(KeyDecoderTest, ArbitraryBytesGiveOnlyWellFormedKeys) {
  std::string bytes;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes += static_cast<char>(seed >> 24);
  }
  KeyDecoder decoder;
  std::deque<std::string> keys;
  decoder.Feed(bytes, keys);
  decoder.Flush(keys);
  std::deque<std::string> after;
  decoder.Feed("A", after);
  EXPECT_EQ(after, std::deque<std::string>{"A"}) << "something was left pending";
  EXPECT_GT(keys.size(), 10000u);
  for (const std::string& k : keys) {
    ASSERT_TRUE(k.size() == 1 || (k.size() == 2 && k[0] == '\0')) << testing::PrintToString(k);
    if (k.size() == 1) {
      ASSERT_NE(k[0], '\0');
      ASSERT_NE(k[0], '\n');
    }
  }
}

}  // namespace
}  // namespace dubsort
