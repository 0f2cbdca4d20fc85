#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace dubsort {

// Keys are PC key texts, as a poll of the keyboard returns them: one character
// for a key with a character code, or code 0 followed by the scan code for an
// extended key. Nothing above the key decoder sees a terminal escape byte.
namespace key {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline std::string Extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }
inline const std::string kUp = Extended(72);
inline const std::string kDown = Extended(80);
inline const std::string kLeft = Extended(75);
inline const std::string kRight = Extended(77);
inline const std::string kHome = Extended(71);
inline const std::string kEnd = Extended(79);
inline const std::string kPageUp = Extended(73);
inline const std::string kPageDown = Extended(81);
inline const std::string kInsert = Extended(82);
inline const std::string kDelete = Extended(83);
inline const std::string kShiftTab = Extended(15);
// F1..F10 are scan codes 59..68; F11 and F12 came later and got 133 and 134.
inline std::string Function(int number) { return Extended(number <= 10 ? 58 + number : 122 + number); }
// ALT with a key, as the PC gives it: code 0 and the scan code of ALT with
// that key (ALT+Q..P 16-25, ALT+A..L 30-38, ALT+Z..M 44-50, ALT+1..= 120-131,
// the other keys of the main block their own scan codes). `ch` is the
// character the key gives without ALT, in either case, shifted or not; the
// empty text for one that no PC key gives.
std::string Alt(char ch);
}  // namespace key

// How long an ESC waits for the rest of a sequence before it is the ESC key:
// the ESCDELAY variable in milliseconds, as curses programs read it (0 to
// 10000; anything else is ignored), or 100 ms when it is unset.
std::chrono::milliseconds EscapeDelay(const char* escdelay);

// Turns the bytes a terminal or a pipe delivers into PC key texts. One decoder
// serves the terminal and the batch front ends. Bytes may arrive in any
// splits: a sequence cut between two Feed calls decodes as if it came whole.
//
// ESC followed by "[" (CSI) or "O" (SS3) starts an escape sequence. From a
// terminal (`alt_keys`), ESC followed by a printable character is ALT with
// that key (terminals send ALT+x as ESC x); piped input has no timing to tell
// the two apart, so there, as for a terminal's ESC followed by anything else,
// ESC is the ESC key and the byte after it is decoded afresh.
// A sequence that names no key is swallowed whole; a control byte inside a
// sequence abandons it and is decoded as a key of its own. UTF-8 characters
// become their code page 437 byte, or nothing when the code page lacks them;
// malformed UTF-8 is dropped.
class KeyDecoder {
 public:
  explicit KeyDecoder(bool alt_keys = false) : alt_keys_(alt_keys) {}

  // Decodes `bytes`, appending complete keys to `keys`. The bytes of an
  // unfinished escape sequence or UTF-8 character are kept for the next call.
  void Feed(std::string_view bytes, std::deque<std::string>& keys);
  // No further bytes are coming for now (the lone-ESC timeout ran out) or at
  // all (end of input): settles what is kept. A kept lone ESC is the ESC key;
  // a sequence cut off after its "[" or "O", or a UTF-8 character cut off
  // before its last byte, gives no key at all, just as an unknown sequence or
  // malformed UTF-8 would not.
  void Flush(std::deque<std::string>& keys);
  // True when the only kept byte is an ESC that could start a sequence.
  bool pending_lone_escape() const { return state_ == State::kEscape; }

 private:
  enum class State { kGround, kEscape, kCsi, kCsiBracket, kSs3, kUtf8 };

  void Ground(std::uint8_t byte, bool after_cr, std::deque<std::string>& keys);
  void StartUtf8(std::uint8_t lead);
  void Utf8(std::uint8_t byte, std::deque<std::string>& keys);
  void AddParameter(std::uint8_t byte);

  bool alt_keys_;
  State state_ = State::kGround;
  bool last_was_cr_ = false;
  // Parameter and intermediate bytes of the sequence being read, cut at a
  // length no key sequence reaches so that a flood of them cannot grow it.
  std::string parameters_;
  bool csi_started_ = false;
  // The UTF-8 character being read: its code point so far, the continuation
  // bytes still to come, and the range the next one must lie in.
  char32_t code_point_ = 0;
  int continuation_left_ = 0;
  std::uint8_t next_low_ = 0x80;
  std::uint8_t next_high_ = 0xBF;
};

}  // namespace dubsort
