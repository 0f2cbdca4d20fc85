#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/front_end.h"
#include "console/keys.h"

namespace dubsort::testing {

// The front end of the tests and of the in-process fuzz targets: keys from a
// string, decoded like piped input, all typed ahead; the screen is kept where
// a test can look at it.
class ScriptFrontEnd : public FrontEnd {
 public:
  explicit ScriptFrontEnd(std::string_view bytes = {}) { Type(bytes); }

  // Appends keys to those still waiting.
  void Type(std::string_view bytes);

  std::string PollKey(const Screen& screen) override;
  std::optional<std::string> WaitKey(const Screen& screen) override;
  int Finish(const Screen& screen, int status) override;

  // Called with the screen each time the program waits for a key, before the
  // key is taken; a test may Type() more keys from here.
  std::function<void(const Screen&)> on_wait;
  // As a terminal in a UTF-8 locale; by default as one that shows only the
  // code page.
  bool unicode = false;
  bool ShowsUnicode() const override { return unicode; }

  std::size_t keys_waiting() const { return keys_.size(); }
  std::size_t polls() const { return polls_; }

 private:
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  std::size_t polls_ = 0;
};

}  // namespace dubsort::testing
