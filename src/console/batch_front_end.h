#pragma once

#include <deque>
#include <string>

#include "console/front_end.h"
#include "console/keys.h"

namespace dubsort {

// The front end for standard input that is not a terminal. Every byte of the
// input is a key typed ahead, decoded like the terminal's; nothing is shown
// while the program runs, and at the end the final screen is written out as
// text (see DumpScreen), so that a run's result can be read by a script.
class BatchFrontEnd : public FrontEnd {
 public:
  // Keys come from `input_fd`, the final screen goes to `output_fd`, with
  // colours when `ansi`, in ASCII alone when `ascii` (a terminal that is not
  // UTF-8). The descriptors stay open; they are not owned.
  BatchFrontEnd(int input_fd, int output_fd, bool ansi, bool ascii = false);

  // The next key while input remains, reading (and so perhaps waiting on a
  // pipe whose writer is slow) only when every key read so far is used up;
  // the empty text once the input has ended.
  std::string PollKey(const Screen& screen) override;
  // The next key, or no value at the end of the input.
  std::optional<std::string> WaitKey(const Screen& screen) override;
  // Writes the final screen.
  int Finish(const Screen& screen, int status) override;
  // Unless the final screen goes to a terminal that is not UTF-8.
  bool ShowsUnicode() const override { return !ascii_; }

 private:
  // Reads one chunk at a time, so memory stays bounded whatever the input.
  void Fill();

  int input_fd_;
  int output_fd_;
  bool ansi_;
  bool ascii_;
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  bool input_ended_ = false;
};

}  // namespace dubsort
