#include "console/host_front_end.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/keys.h"

namespace dubsort {
namespace {

// Placeholder until the terminal and batch front ends land: keys from stdin,
// the final screen as text on stdout.
class PlainFrontEnd : public FrontEnd {
 public:
  std::string PollKey(const Screen&) override {
    Fill();
    if (keys_.empty()) return {};
    std::string k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::optional<std::string> WaitKey(const Screen& screen) override {
    std::string k = PollKey(screen);
    if (k.empty()) return std::nullopt;
    return k;
  }
  void Finish(const Screen& screen, int) override {
    int last = 0;
    for (int r = 1; r <= Screen::kTextRows; ++r) {
      std::string row = screen.RowBytes(r);
      if (row.find_last_not_of(' ') != std::string::npos) last = r;
    }
    for (int r = 1; r <= last; ++r) {
      std::string row = screen.RowBytes(r);
      row.erase(row.find_last_not_of(' ') + 1);
      std::printf("%s\n", Cp437TextToUtf8(row).c_str());
    }
  }

 private:
  void Fill() {
    while (keys_.empty() && !eof_) {
      char buffer[256];
      const ssize_t n = read(0, buffer, sizeof buffer);
      if (n <= 0) {
        eof_ = true;
        decoder_.Flush(keys_);
      } else {
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), keys_);
      }
    }
  }
  KeyDecoder decoder_;
  std::deque<std::string> keys_;
  bool eof_ = false;
};

}  // namespace

std::unique_ptr<FrontEnd> OpenHostFrontEnd() { return std::make_unique<PlainFrontEnd>(); }

}  // namespace dubsort
