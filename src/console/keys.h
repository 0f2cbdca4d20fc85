#pragma once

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
}  // namespace key

// Turns the bytes a terminal or a pipe delivers into PC key texts. One decoder
// serves the terminal and the batch front ends. Bytes may arrive in any
// splits: a sequence cut between two Feed calls decodes as if it came whole.
class KeyDecoder {
 public:
  // Decodes `bytes`, appending complete keys to `keys`. The bytes of an
  // unfinished escape sequence or UTF-8 character are kept for the next call.
  void Feed(std::string_view bytes, std::deque<std::string>& keys);
  // No further bytes are coming for now (the lone-ESC timeout ran out) or at
  // all (end of input): settles what is kept, appending its keys.
  void Flush(std::deque<std::string>& keys);
  // Bytes of an unfinished key are kept.
  bool pending() const { return !pending_.empty(); }
  // True when the only kept byte is an ESC that could start a sequence.
  bool pending_lone_escape() const { return pending_ == "\x1b"; }

 private:
  std::string pending_;
  bool last_was_cr_ = false;
};

}  // namespace dubsort
