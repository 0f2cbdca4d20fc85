#include "console/keys.h"

namespace dubsort {

// First cut: CR/LF, DEL, and the arrow keys of ESC [ A..D. The full table
// (SS3, tildes, modifiers, F-keys, UTF-8) replaces it.
void KeyDecoder::Feed(std::string_view bytes, std::deque<std::string>& keys) {
  for (char c : bytes) {
    if (!pending_.empty()) {
      pending_ += c;
      if (pending_.size() == 2 && c != '[' && c != 'O') {
        keys.push_back(key::kEsc);
        pending_.clear();
        Feed(std::string_view(&c, 1), keys);
        continue;
      }
      if (pending_.size() >= 3 && (c >= '@' && c <= '~')) {
        switch (c) {
          case 'A': keys.push_back(key::kUp); break;
          case 'B': keys.push_back(key::kDown); break;
          case 'C': keys.push_back(key::kRight); break;
          case 'D': keys.push_back(key::kLeft); break;
          default: break;
        }
        pending_.clear();
      }
      continue;
    }
    const bool was_cr = last_was_cr_;
    last_was_cr_ = c == '\r';
    if (c == '\x1b') {
      pending_ = c;
    } else if (c == '\r') {
      keys.push_back(key::kEnter);
    } else if (c == '\n') {
      if (!was_cr) keys.push_back(key::kEnter);
    } else if (c == '\x7f' || c == '\b') {
      keys.push_back(key::kBackspace);
    } else {
      keys.emplace_back(1, c);
    }
  }
}

void KeyDecoder::Flush(std::deque<std::string>& keys) {
  if (pending_ == "\x1b") keys.push_back(key::kEsc);
  pending_.clear();
}

}  // namespace dubsort
