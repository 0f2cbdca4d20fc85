/*
 * Draws a progress bar with a percentage and time left on one terminal line. The constructor,
 * Advance and Finish all draw through Show, which starts with a carriage return to overwrite the
 * previous text. Finish or the destructor then ends the line.
 */
#include "record/progress_line.h"

#include <cmath>

#include "console/ascii.h"
#include "console/write_all.h"
#include "report/plan.h"

namespace dubsort {
namespace {

constexpr std::int64_t kBarCells = 20;
constexpr auto kShownEvery = std::chrono::milliseconds(100);

}  // namespace

std::string ProgressText(std::string_view label, std::int64_t done, std::int64_t total, double elapsed) {
  // Nothing to do is all done.
  if (total <= 0) done = total = 1;
  // `done` must stay within 0..total: both cell counts are cast to an unsigned size, where a
  // negative one would become huge.
  const std::int64_t cells = done * kBarCells / total;
  std::string text = std::string(label) + "  [" + std::string(static_cast<std::size_t>(cells), '#') +
                     std::string(static_cast<std::size_t>(kBarCells - cells), '.') + "]" +
                     RightAligned(std::to_string(done * 100 / total) + "%", 5);
  // Leaving out zero also avoids dividing by it. With 25 of 100 done in 10 seconds, 10 x 75 / 25
  // gives 30 seconds left.
  if (done > 0 && done < total) {
    const auto left = static_cast<std::int64_t>(
        std::ceil(elapsed * static_cast<double>(total - done) / static_cast<double>(done)));
    text += "  " + MinutesSeconds(left * 100) + " left";
  }
  return text;
}

ProgressLine::ProgressLine(int fd, std::string label, std::int64_t total)
    : fd_(fd), label_(std::move(label)), total_(total) {
  Show(0, "");
}

ProgressLine::~ProgressLine() {
  if (fd_ >= 0 && !ended_) WriteAll(fd_, "\n");
}

void ProgressLine::Advance(std::int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  // A skipped call loses nothing, since `done` is the count so far and not a step.
  if (fd_ < 0 || now - shown_ < kShownEvery) return;
  Show(done, "");
}

void ProgressLine::Finish() {
  Show(total_, "\n");
  // Keeps the destructor from adding a second line end.
  ended_ = true;
}

void ProgressLine::Show(std::int64_t done, std::string_view end) {
  if (fd_ < 0) return;
  shown_ = std::chrono::steady_clock::now();
  const std::chrono::duration<double> elapsed = shown_ - started_;
  std::string text = ProgressText(label_, done, total_, elapsed.count());
  const std::size_t width = text.size();
  // Blanks the tail of a longer text: 30 characters after 33 get 3 spaces. The width kept is the
  // unpadded one, as the spaces have already wiped the rest.
  if (width < shown_width_) text += std::string(shown_width_ - width, ' ');
  shown_width_ = width;
  // Nothing to do about a terminal that cannot be written to: the recording goes on.
  WriteAll(fd_, "\r" + text + std::string(end));
}

}  // namespace dubsort
