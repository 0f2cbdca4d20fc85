#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace dubsort {

// "SIDE ONE  [##########..........]  52%  0:12 left": `done` of `total`
// as a bar of 20 cells and a percentage (both rounded down), and the time
// left at the pace of the `elapsed` seconds so far, rounded up, once
// anything is done. `done` x 100 must fit an int64 (a side's samples do).
std::string ProgressText(std::string_view label, std::int64_t done, std::int64_t total, double elapsed);

// That line on a terminal, rewritten in place as the work goes on (at most
// ten times a second) and ended when it is complete, or, as it is, when
// the work stops short, so that a message after it starts a line of its
// own. Without a terminal (fd -1) it shows nothing.
class ProgressLine {
 public:
  ProgressLine(int fd, std::string label, std::int64_t total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Advance(std::int64_t done);
  // Shows it complete and ends its line.
  void Finish();

 private:
  void Show(std::int64_t done, std::string_view end);

  int fd_;
  std::string label_;
  std::int64_t total_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point shown_{};
  std::size_t shown_width_ = 0;  // of the text shown last, which a shorter one must cover
  bool ended_ = false;           // its line
};

}  // namespace dubsort
