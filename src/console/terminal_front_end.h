#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/front_end.h"
#include "console/glyphs.h"
#include "console/keys.h"
#include "console/screen_render.h"
#include "console/terminal_painter.h"

namespace dubsort {

struct TerminalOptions {
  ColourMode colours = ColourMode::kSgr16;
  GlyphSet glyphs = GlyphSet::Utf8();
  // False for a terminal that cannot move its cursor (TERM=dumb): Open
  // refuses it, naming `term`.
  bool moves_cursor = true;
  std::string term;
  // How long an ESC that is the last byte read waits for the rest of a
  // sequence (or for the key of ALT+key) before it counts as the ESC key.
  // Terminals send a sequence in one write, but over ssh its bytes may come
  // apart by some tens of milliseconds. See EscapeDelay.
  std::chrono::milliseconds escape_timeout = EscapeDelay(nullptr);
  // While the program computes, PollKey shows a frame at most this often.
  std::chrono::milliseconds frame_interval{30};
  // Where Finish also writes the final screen as text (DumpScreen), or -1.
  int dump_fd = -1;
  // Close the output descriptor at the end (it was opened for us).
  bool owns_output = false;
};

// The front end for a terminal on standard input: raw keys, the Screen drawn
// with escape sequences, the terminal given back as found on every way out.
// There is at most one at a time, as it owns the process's signal handlers.
class TerminalFrontEnd : public FrontEnd {
 public:
  // Takes over the terminal: keys from `input_fd`, frames to `output_fd`.
  // Returns nothing, with the reason in `refusal`, and changes nothing when
  // the terminal cannot move its cursor, is smaller than 80x24 or cannot be
  // used at all; `unfit`, when given, tells the first two from the last.
  static std::unique_ptr<TerminalFrontEnd> Open(int input_fd, int output_fd, const TerminalOptions& options,
                                                std::string& refusal, bool* unfit = nullptr);
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;
  // Gives the terminal back if Finish did not.
  ~TerminalFrontEnd() override;

  std::string PollKey(const Screen& screen) override;
  std::optional<std::string> WaitKey(const Screen& screen) override;
  // Shows the final screen, then gives the terminal back; the final screen
  // as text to `dump_fd` is the write whose failure it reports.
  int Finish(const Screen& screen, int status) override;
  bool ShowsUnicode() const override { return options_.glyphs.utf8(); }

 private:
  using Clock = std::chrono::steady_clock;

  TerminalFrontEnd(int input_fd, int output_fd, int wake_fd, const TerminalOptions& options);
  void Show(const Screen& screen);
  void ReadInput();
  // Waits up to `timeout_ms` (-1: for ever) for input or a signal, reads
  // what came and settles a lone ESC whose delay is out.
  void AwaitInput(int timeout_ms);
  // Milliseconds until a lone ESC read last is the ESC key.
  int EscapeTimeLeft() const;
  void SettleEscape(Clock::time_point now);
  std::string TakeKey();
  void Release();

  int input_fd_;
  int output_fd_;
  int wake_fd_;  // read end of the pipe that signal handlers write to
  TerminalOptions options_;
  TerminalPainter painter_;
  KeyDecoder decoder_{true};
  std::deque<std::string> keys_;
  bool input_ended_ = false;
  bool released_ = false;
  Clock::time_point escape_read_at_{};
  Clock::time_point next_input_check_{};
  Clock::time_point next_frame_{};
};

}  // namespace dubsort
