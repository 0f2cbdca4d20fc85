/*
 * Decodes typed bytes into one queue of keys, which PollKey and WaitKey both empty from the front.
 */
#include "support/script_front_end.h"

namespace dubsort::testing {

void ScriptFrontEnd::Type(std::string_view bytes) {
  decoder_.Feed(bytes, keys_);
  decoder_.Flush(keys_);
}

std::string ScriptFrontEnd::PollKey(const Screen&) {
  ++polls_;
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::string> ScriptFrontEnd::WaitKey(const Screen& screen) {
  if (on_wait) on_wait(screen);
  // Tested after on_wait, so keys typed by the callback still count. An empty queue gives nullopt
  // here, but an empty string in PollKey.
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

int ScriptFrontEnd::Finish(const Screen&, int) { return 0; }

}  // namespace dubsort::testing
