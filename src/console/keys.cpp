#include "console/keys.h"

#include <string_view>

#include "console/cp437.h"

namespace dubsort {
namespace {

constexpr std::uint8_t kEscByte = 0x1B;
// No key sequence has more parameter bytes than this ("\e[24;8~" has four).
constexpr std::size_t kMostParameterBytes = 32;

bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The first parameter of a sequence, or 1 (the default) when it has none.
int FirstParameter(std::string_view parameters) {
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    any = true;
    if (value > 1000) break;
  }
  return any ? value : 1;
}

// The keys of "\e[n~": the VT220 editing keypad and function keys, which
// xterm, the Linux console, tmux, screen and rxvt share. rxvt adds 7 and 8 for
// HOME and END, and ends modified keys with "^", "$" or "@" instead of "~".
std::string TildeKey(int number) {
  switch (number) {
    case 1: case 7: return key::kHome;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 4: case 8: return key::kEnd;
    case 5: return key::kPageUp;
    case 6: return key::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return key::Function(number - 10);
    case 17: case 18: case 19: case 20: case 21: return key::Function(number - 11);
    case 23: case 24: return key::Function(number - 12);
    default: return {};
  }
}

// The key of a CSI sequence. A modifier parameter ("\e[1;5A" is CTRL+UP) is
// ignored: the PC keys that matter here have no modified forms of their own.
std::string CsiKey(std::string_view parameters, std::uint8_t final_byte) {
  // "<", "=", ">" and "?" open the private forms that terminals use for
  // replies and mouse reports, never for keys.
  if (!parameters.empty() && parameters[0] >= '<' && parameters[0] <= '?') return {};
  switch (final_byte) {
    case 'A': case 'a': return key::kUp;  // lower case: rxvt's SHIFT+arrow
    case 'B': case 'b': return key::kDown;
    case 'C': case 'c': return key::kRight;
    case 'D': case 'd': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'Z': return key::kShiftTab;
    case 'P': case 'Q': case 'R': case 'S':
      // "\e[1;2P" is SHIFT+F1; with another first parameter "R" is a cursor
      // position report, which this program never asks for.
      return FirstParameter(parameters) == 1 ? key::Function(final_byte - 'P' + 1) : std::string();
    case '~': case '^': case '$': case '@': return TildeKey(FirstParameter(parameters));
    default: return {};
  }
}

// The key of an SS3 sequence: cursor keys and F1-F4 in xterm's application
// mode, and the numeric keypad when a terminal was left in keypad mode.
std::string Ss3Key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A': case 'a': return key::kUp;  // lower case: rxvt's CTRL+arrow
    case 'B': case 'b': return key::kDown;
    case 'C': case 'c': return key::kRight;
    case 'D': case 'd': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': case 'Q': case 'R': case 'S': return key::Function(final_byte - 'P' + 1);
    case 'M': return key::kEnter;
    case 'X': return "=";
    default:
      if (final_byte >= 'j' && final_byte <= 'y') return std::string(1, "*+,-./0123456789"[final_byte - 'j']);
      return {};
  }
}

// The keys of a US PC keyboard's main block in the order of their scan codes
// from 16 (Q) to 53 (/): a row's keys, then a gap where ENTER, CTRL and SHIFT
// lie. Blanks stand for the scan codes of keys without a character.
constexpr std::string_view kMainBlock = "qwertyuiop[]  asdfghjkl;'` \\zxcvbnm,./";
constexpr std::string_view kShifted = "QWERTYUIOP{}  ASDFGHJKL:\"~ |ZXCVBNM<>?";
// The digit row: ALT with these has scan codes 120 to 131.
constexpr std::string_view kDigitRow = "1234567890-=";
constexpr std::string_view kShiftedDigitRow = "!@#$%^&*()_+";

void Push(std::deque<std::string>& keys, std::string key) {
  if (!key.empty()) keys.push_back(std::move(key));
}

}  // namespace

std::string key::Alt(char ch) {
  if (ch == ' ') return Extended(57);
  for (const std::string_view row : {kDigitRow, kShiftedDigitRow}) {
    if (const std::size_t at = row.find(ch); at != std::string_view::npos) return Extended(120 + static_cast<int>(at));
  }
  for (const std::string_view block : {kMainBlock, kShifted}) {
    if (const std::size_t at = block.find(ch); at != std::string_view::npos && ch != ' ') {
      return Extended(16 + static_cast<int>(at));
    }
  }
  return {};
}

std::chrono::milliseconds EscapeDelay(const char* escdelay) {
  constexpr std::chrono::milliseconds kDefault{100};
  if (escdelay == nullptr || *escdelay == '\0') return kDefault;
  long value = 0;
  for (const char* c = escdelay; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kDefault;
    value = value * 10 + (*c - '0');
    if (value > 10000) return kDefault;
  }
  return std::chrono::milliseconds(value);
}

void KeyDecoder::Feed(std::string_view bytes, std::deque<std::string>& keys) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool after_cr = last_was_cr_;
    last_was_cr_ = false;
    switch (state_) {
      case State::kGround:
        Ground(byte, after_cr, keys);
        break;
      case State::kEscape:
        if (byte == '[' || byte == 'O') {
          state_ = byte == '[' ? State::kCsi : State::kSs3;
          parameters_.clear();
          csi_started_ = false;
        } else if (alt_keys_ && byte >= 0x20 && byte < 0x7F) {
          keys.push_back(key::Alt(static_cast<char>(byte)));
          state_ = State::kGround;
        } else {
          keys.push_back(key::kEsc);
          state_ = State::kGround;
          Ground(byte, false, keys);
        }
        break;
      case State::kCsi:
        if (byte == '[' && !csi_started_) {
          state_ = State::kCsiBracket;  // the Linux console's "\e[[A" .. "\e[[E"
        } else if (byte >= 0x20 && byte <= 0x3F && byte != '$') {
          AddParameter(byte);
        } else if (IsFinalByte(byte) || byte == '$') {
          // "$" would be an intermediate byte, but rxvt ends SHIFT+key with it.
          Push(keys, CsiKey(parameters_, byte));
          state_ = State::kGround;
        } else {
          state_ = State::kGround;
          Ground(byte, false, keys);
        }
        csi_started_ = true;
        break;
      case State::kCsiBracket:
        state_ = State::kGround;
        if (byte >= 'A' && byte <= 'E') {
          keys.push_back(key::Function(byte - 'A' + 1));
        } else if (byte < 0x20 || byte >= 0x7F) {
          Ground(byte, false, keys);
        }
        break;
      case State::kSs3:
        if ((byte >= '0' && byte <= '9') || byte == ';') {
          AddParameter(byte);  // old xterms put the modifier here: "\eO5A"
        } else {
          state_ = State::kGround;
          if (IsFinalByte(byte)) {
            Push(keys, Ss3Key(byte));
          } else {
            Ground(byte, false, keys);
          }
        }
        break;
      case State::kUtf8:
        Utf8(byte, keys);
        break;
    }
  }
}

void KeyDecoder::Flush(std::deque<std::string>& keys) {
  if (state_ == State::kEscape) keys.push_back(key::kEsc);
  state_ = State::kGround;
  parameters_.clear();
}

void KeyDecoder::Ground(std::uint8_t byte, bool after_cr, std::deque<std::string>& keys) {
  switch (byte) {
    case kEscByte:
      state_ = State::kEscape;
      return;
    case '\r':
      keys.push_back(key::kEnter);
      last_was_cr_ = true;
      return;
    case '\n':
      // CR LF is one ENTER; a LF on its own is one too.
      if (!after_cr) keys.push_back(key::kEnter);
      return;
    case 0x7F:
    case '\b':
      keys.push_back(key::kBackspace);
      return;
    case 0:
      keys.push_back(key::Extended(3));  // what a PC gives for CTRL+@
      return;
    default:
      break;
  }
  if (byte < 0x80) {
    keys.emplace_back(1, static_cast<char>(byte));  // text and CTRL+letter codes
  } else {
    StartUtf8(byte);
  }
}

// Lead bytes name the length; the ranges of the first continuation byte shut
// out overlong forms, surrogates and code points past U+10FFFF.
void KeyDecoder::StartUtf8(std::uint8_t lead) {
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_left_ = 1;
    code_point_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_left_ = 2;
    code_point_ = lead & 0x0F;
    if (lead == 0xE0) next_low_ = 0xA0;
    if (lead == 0xED) next_high_ = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_left_ = 3;
    code_point_ = lead & 0x07;
    if (lead == 0xF0) next_low_ = 0x90;
    if (lead == 0xF4) next_high_ = 0x8F;
  } else {
    return;  // a stray continuation byte or one that UTF-8 never uses
  }
  state_ = State::kUtf8;
}

void KeyDecoder::Utf8(std::uint8_t byte, std::deque<std::string>& keys) {
  if (byte < next_low_ || byte > next_high_) {
    state_ = State::kGround;  // the character is broken off: drop it
    Ground(byte, false, keys);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (--continuation_left_ > 0) return;
  state_ = State::kGround;
  const int cp437 = UnicodeToCp437(code_point_);
  if (cp437 >= 0) keys.emplace_back(1, static_cast<char>(cp437));
}

void KeyDecoder::AddParameter(std::uint8_t byte) {
  if (parameters_.size() < kMostParameterBytes) {
    parameters_ += static_cast<char>(byte);
  } else {
    parameters_ = "?";  // too long for a key: swallow the rest unread
  }
}

}  // namespace dubsort
