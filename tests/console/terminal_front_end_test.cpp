// The terminal front end on a pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/screen_render.h"
#include "console/terminal_front_end.h"
#include "console/terminal_painter.h"
#include "console/write_all.h"
#include "front_end_fixtures.h"

namespace dubsort {
namespace {

using namespace std::chrono_literals;
using testing::Pipe;
using testing::ReplayTerminal;

// A pseudo-terminal whose output a thread keeps reading, so that the front
// end's frames never block on a full buffer.
class Pty {
 public:
  explicit Pty(int columns = 80, int rows = 25) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    reader_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) close(slave_);
    CloseMaster();
  }
  bool ok() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  void Type(std::string_view bytes) { ASSERT_TRUE(WriteAll(master_, bytes)); }
  void CloseMaster() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // What the terminal received so far, once `expected_end` has come (or a
  // few seconds passed).
  std::string Output(std::string_view expected_end = {}) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (output_.ends_with(expected_end) || std::chrono::steady_clock::now() > deadline) return output_;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  void ClearOutput() {
    std::lock_guard lock(mutex_);
    output_.clear();
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

termios Mode(int fd) {
  termios mode{};
  EXPECT_EQ(tcgetattr(fd, &mode), 0);
  return mode;
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::unique_ptr<TerminalFrontEnd> OpenOn(Pty& pty, ColourMode colours = ColourMode::kSgr16) {
  TerminalOptions options;
  options.colours = colours;
  std::string refusal;
  auto front_end = TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal);
  EXPECT_NE(front_end, nullptr) << refusal;
  return front_end;
}

// The first `count` keys that polls give within `limit` (fewer when the
// limit passes first: a poll never waits, so a lost key cannot hang the test).
std::vector<std::string> PollKeys(TerminalFrontEnd& front_end, const Screen& screen, std::size_t count,
                                  std::chrono::seconds limit) {
  std::vector<std::string> keys;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
    if (std::string k = front_end.PollKey(screen); !k.empty()) keys.push_back(k);
  }
  return keys;
}

// The farewell after a screen whose last row is 3, as the pty delivers it
// (output processing turns its LF into CR LF).
const std::string kFarewellAfterRow3 = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[3;1H\r\r\n";

Screen ThreeRows() {
  Screen s;
  s.Write("one");
  s.LineEnd();
  s.Write("two");
  s.LineEnd();
  s.Write("Your CD drive letter? ");
  return s;
}

TEST(TerminalFrontEndTest, RawModeWhileOpenTheSameModeAfterFinish) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = Mode(pty.slave());
  struct sigaction int_before{};
  sigaction(SIGINT, nullptr, &int_before);
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const termios raw = Mode(pty.slave());
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);
  struct sigaction int_during{};
  sigaction(SIGINT, nullptr, &int_during);
  EXPECT_NE(int_during.sa_handler, int_before.sa_handler);

  front_end->Finish(ThreeRows(), 0);
  EXPECT_TRUE(SameMode(Mode(pty.slave()), before));
  EXPECT_EQ(fcntl(pty.slave(), F_GETFL) & O_NONBLOCK, 0);
  struct sigaction int_after{};
  sigaction(SIGINT, nullptr, &int_after);
  EXPECT_EQ(int_after.sa_handler, int_before.sa_handler);

  // The final screen is shown, the terminal reset, the cursor below row 3.
  const std::string output = pty.Output(kFarewellAfterRow3);
  EXPECT_TRUE(output.ends_with(kFarewellAfterRow3)) << ::testing::PrintToString(output);
  ReplayTerminal terminal;
  terminal.Feed(output);
  terminal.ExpectShows(ThreeRows(), ColourMode::kSgr16);
  EXPECT_EQ(terminal.row(), 4);
  EXPECT_EQ(terminal.column(), 1);
  EXPECT_EQ(output.find("\x1b[?1049"), std::string::npos);
}

TEST(TerminalFrontEndTest, DestroyedWithoutFinishStillGivesTheTerminalBack) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const termios before = Mode(pty.slave());
  {
    auto front_end = OpenOn(pty);
    ASSERT_NE(front_end, nullptr);
    front_end->PollKey(ThreeRows());
  }
  EXPECT_TRUE(SameMode(Mode(pty.slave()), before));
  EXPECT_TRUE(pty.Output(kFarewellAfterRow3).ends_with(kFarewellAfterRow3));
}

TEST(TerminalFrontEndTest, KeysTypedBeforeTheStartAreKept) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.Type("d\r");
  pty.Output("d\r\n");  // echoed by the cooked terminal: the line is there
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  // Polled with a deadline: had the keys been thrown away, a wait would
  // wait for ever.
  const Screen screen;
  EXPECT_EQ(PollKeys(*front_end, screen, 2, 2s), (std::vector<std::string>{"d", key::kEnter}));
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, WaitKeyShowsTheScreenBeforeItWaits) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  Screen screen = ThreeRows();
  pty.Type("\x1b[1;5D" "\xc3\xa9");
  EXPECT_EQ(front_end->WaitKey(screen), key::kLeft);
  EXPECT_EQ(front_end->WaitKey(screen), "\x82");
  ReplayTerminal terminal;
  terminal.Feed(pty.Output("\x1b[?25h"));
  terminal.ExpectShows(screen, ColourMode::kSgr16);
  EXPECT_EQ(terminal.row(), 3);
  EXPECT_EQ(terminal.column(), 23);
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, LoneEscapeIsTheEscKeyAfterTheTimeout) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen;
  const auto start = std::chrono::steady_clock::now();
  pty.Type("\x1b");
  EXPECT_EQ(front_end->WaitKey(screen), key::kEsc);
  EXPECT_GE(std::chrono::steady_clock::now() - start, TerminalOptions{}.escape_timeout);

  // A sequence in one write is its key...
  pty.Type("\x1b[A");
  EXPECT_EQ(front_end->WaitKey(screen), key::kUp);
  // ... but ESC and "[A" typed apart, the ESC already taken for the key, are
  // three.
  pty.Type("\x1b");
  EXPECT_EQ(front_end->WaitKey(screen), key::kEsc);
  pty.Type("[A");
  EXPECT_EQ(front_end->WaitKey(screen), "[");
  EXPECT_EQ(front_end->WaitKey(screen), "A");
  front_end->Finish(screen, 0);
}

// The rest of a sequence 60 ms after its ESC, as over a slow link: within
// an ESCDELAY of 10 s it joins the ESC (a delay that no load stretches 60 ms
// to); with one of 30 ms the ESC has been taken for the ESC key before the
// rest is typed, and that rest is keys of its own.
TEST(TerminalFrontEndTest, TheEscapeDelayComesFromEscdelay) {
  struct Case {
    const char* escdelay;
    std::string rest;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"10000", "[B", {key::kDown}},
      {"10000", "x", {key::Alt('x')}},
      {"30", "[B", {key::kEsc, "[", "B"}},
      {"30", "x", {key::kEsc, "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ESCDELAY=") + c.escdelay + " then " + c.rest);
    Pty pty;
    ASSERT_TRUE(pty.ok());
    TerminalOptions options;
    options.escape_timeout = EscapeDelay(c.escdelay);
    std::string refusal;
    auto front_end = TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal);
    ASSERT_NE(front_end, nullptr) << refusal;
    const Screen screen;
    std::vector<std::string> keys;
    const auto start = std::chrono::steady_clock::now();
    if (c.keys.front() == key::kEsc) {
      pty.Type("\x1b");
      keys.push_back(front_end->WaitKey(screen).value_or("(end)"));
      const auto waited = std::chrono::steady_clock::now() - start;
      EXPECT_GE(waited, 30ms);
      EXPECT_LT(waited, 10s) << "not the delay of 30 ms";
      pty.Type(c.rest);
    } else {
      std::thread typist([&pty, &c] {
        pty.Type("\x1b");
        std::this_thread::sleep_for(60ms);
        pty.Type(c.rest);
      });
      keys.push_back(front_end->WaitKey(screen).value_or("(end)"));
      typist.join();
    }
    while (keys.size() < c.keys.size()) keys.push_back(front_end->WaitKey(screen).value_or("(end)"));
    EXPECT_EQ(keys, c.keys);
    front_end->Finish(screen, 0);
  }
}

// The search polls once per combination and passes over the rest when a poll
// finds no key, so an ESC typed ahead must come from the very poll that
// reaches it, decided: the poll waits for the escape delay, or for the rest
// of a sequence if one comes within it.
TEST(TerminalFrontEndTest, APollThatReachesALoneEscWaitsForItToBeDecided) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  TerminalOptions options;
  options.escape_timeout = 200ms;
  std::string refusal;
  auto front_end = TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal);
  ASSERT_NE(front_end, nullptr) << refusal;
  const Screen screen;
  const auto typed = std::chrono::steady_clock::now();
  pty.Type("x\x1b");
  EXPECT_EQ(PollKeys(*front_end, screen, 1, 5s), std::vector<std::string>{"x"});
  EXPECT_EQ(front_end->PollKey(screen), key::kEsc);
  EXPECT_GE(std::chrono::steady_clock::now() - typed, options.escape_timeout) << "decided before its delay";
  EXPECT_EQ(front_end->PollKey(screen), "");
  front_end->Finish(screen, 0);

  // The rest of a sequence within the delay: the poll gives its key.
  Pty slow;
  ASSERT_TRUE(slow.ok());
  options.escape_timeout = 10s;
  front_end = TerminalFrontEnd::Open(slow.slave(), slow.slave(), options, refusal);
  ASSERT_NE(front_end, nullptr) << refusal;
  slow.Type("\x1b");
  std::string key;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::thread typist([&slow] {
    std::this_thread::sleep_for(60ms);
    slow.Type("[B");
  });
  while (key.empty() && std::chrono::steady_clock::now() < deadline) key = front_end->PollKey(screen);
  typist.join();
  EXPECT_EQ(key, key::kDown);
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, PollKeyNeverWaits) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen;
  EXPECT_EQ(front_end->PollKey(screen), "");
  // A lone ESC comes from polls too, once its timeout has run out.
  pty.Type("q\x1b");
  EXPECT_EQ(PollKeys(*front_end, screen, 2, 5s), (std::vector<std::string>{"q", key::kEsc}));
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, FinishShowsAScreenThatPollsHadNotShownYet) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  Screen screen;
  for (int i = 0; i < 50; ++i) {
    screen.Write("progress ");
    front_end->PollKey(screen);
  }
  screen.LineEnd();
  screen.Write("done");
  front_end->Finish(screen, 0);
  ReplayTerminal terminal;
  const std::string farewell = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[7;1H\r\r\n";
  terminal.Feed(pty.Output(farewell));
  terminal.ExpectShows(screen, ColourMode::kSgr16);
}

TEST(TerminalFrontEndTest, ResizeAndContinueRedrawEverything) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen = ThreeRows();
  pty.Type("a");
  EXPECT_EQ(front_end->WaitKey(screen), "a");
  pty.Output("\x1b[?25h");
  pty.ClearOutput();
  pty.Type("b");
  EXPECT_EQ(front_end->WaitKey(screen), "b");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pty.Output(), "") << "nothing changed, nothing drawn";

  raise(SIGWINCH);
  pty.Type("c");
  EXPECT_EQ(front_end->WaitKey(screen), "c");
  ReplayTerminal after_resize;
  after_resize.Feed(pty.Output("\x1b[?25h"));
  EXPECT_EQ(after_resize.erases(), 1);
  after_resize.ExpectShows(screen, ColourMode::kSgr16);

  // Continued after a stop it did not see coming, the program finds the
  // terminal as the shell left it: raw mode again, and a full redraw.
  pty.ClearOutput();
  termios cooked = Mode(pty.slave());
  cooked.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &cooked), 0);
  raise(SIGCONT);
  EXPECT_EQ(Mode(pty.slave()).c_lflag & (ICANON | ECHO), 0u);
  pty.Type("d");
  EXPECT_EQ(front_end->WaitKey(screen), "d");
  ReplayTerminal after_continue;
  after_continue.Feed(pty.Output("\x1b[?25h"));
  EXPECT_EQ(after_continue.erases(), 1);
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, AHungUpTerminalEndsTheInput) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  const Screen screen;
  pty.Type("k");
  EXPECT_EQ(front_end->WaitKey(screen), "k");
  // SIGHUP would end a real program here; the test process has no
  // controlling terminal, so only the end of the input shows.
  pty.CloseMaster();
  EXPECT_EQ(front_end->WaitKey(screen), std::nullopt);
  EXPECT_EQ(front_end->PollKey(screen), "");
  front_end->Finish(screen, 1);
}

// A hang-up right after a resize, with SIGHUP ignored (as under nohup): the
// end of the input must be seen as such, whatever errno the resize's
// wake-up left behind, and not be read again and again for ever.
TEST(TerminalFrontEndTest, AHangUpAfterAResizeEndsTheInputWithSighupIgnored) {
  struct sigaction hup_before{};
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &hup_before);
  {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    auto front_end = OpenOn(pty);
    ASSERT_NE(front_end, nullptr);
    const Screen screen;
    pty.Type("k");
    EXPECT_EQ(front_end->WaitKey(screen), "k");
    raise(SIGWINCH);
    pty.CloseMaster();
    auto waited = std::async(std::launch::async, [&] { return front_end->WaitKey(screen); });
    if (waited.wait_for(5s) != std::future_status::ready) {
      ADD_FAILURE() << "WaitKey never saw the hang-up";
      std::fflush(stdout);
      std::_Exit(1);  // the front end is still spinning in another thread
    }
    EXPECT_EQ(waited.get(), std::nullopt);
    front_end->Finish(screen, 1);
  }
  sigaction(SIGHUP, &hup_before, nullptr);
}

// Open on a terminal it must refuse: nullptr, `refusal` as the reason, told
// to be unfit for the screen, and the terminal neither changed nor written to.
void ExpectRefusedUntouched(Pty& pty, const TerminalOptions& options, const std::string& refusal_expected) {
  ASSERT_TRUE(pty.ok());
  const termios before = Mode(pty.slave());
  std::string refusal;
  bool unfit = false;
  EXPECT_EQ(TerminalFrontEnd::Open(pty.slave(), pty.slave(), options, refusal, &unfit), nullptr);
  EXPECT_EQ(refusal, refusal_expected);
  EXPECT_TRUE(unfit);
  EXPECT_TRUE(SameMode(Mode(pty.slave()), before));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pty.Output(), "");
}

TEST(TerminalFrontEndTest, ASmallTerminalIsRefusedUntouched) {
  for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{70, 20}, {79, 40}, {200, 23}}) {
    Pty pty(columns, rows);
    ExpectRefusedUntouched(pty, TerminalOptions{},
                           "dubsort: the terminal is " + std::to_string(columns) + " columns by " +
                               std::to_string(rows) +
                               " rows; Dubsort needs at least 80 columns by 24 rows. Enlarge the window and start "
                               "it again.\n");
  }
}

// TERM=dumb, or an entry without cursor addressing: refused before anything
// is changed, the reason and the way out on one line.
TEST(TerminalFrontEndTest, ATerminalThatCannotMoveItsCursorIsRefusedUntouched) {
  Pty pty;
  TerminalOptions options;
  options.moves_cursor = false;
  options.term = "dumb";
  ExpectRefusedUntouched(pty, options,
                         "dubsort: this terminal (TERM=dumb) cannot move its cursor, and Dubsort draws a whole "
                         "screen; run it in a terminal window, or pipe its keys in.\n");
}

// The terminal's new size, as a window manager sets it, and the signal that
// tells of it.
void Resize(Pty& pty, int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(pty.slave(), TIOCSWINSZ, &size), 0);
  raise(SIGWINCH);
}

// Shrunk while it waits: the notice, centred in each new size, again when
// the rows alone or the columns alone change while too small; the keys are
// still taken and what the program draws meanwhile is held back. Once both
// the rows and the columns are enough, the whole screen again.
TEST(TerminalFrontEndTest, ShrunkBelowTheScreenShowsTheNoticeAndKeepsTheKeys) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  Screen screen = ThreeRows();
  pty.Type("a");
  EXPECT_EQ(front_end->WaitKey(screen), "a");
  pty.Output("\x1b[?25h");
  struct Step {
    int columns, rows;
    std::string notice_at;  // where the notice goes; empty: the screen is shown
  };
  const Step steps[] = {
      {60, 18, "\x1b[9;8H"},
      {80, 24, ""},
      {80, 20, "\x1b[10;18H"},  // rows only, too few
      {70, 20, "\x1b[10;13H"},  // columns only, too few as well
      {70, 30, "\x1b[15;13H"},  // rows only, enough of them
      {80, 30, ""},             // columns only, enough
      {79, 30, "\x1b[15;18H"},  // columns only, one too few
      {79, 24, "\x1b[12;18H"},  // rows only, still
      {80, 24, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.columns) + "x" + std::to_string(step.rows));
    pty.ClearOutput();
    Resize(pty, step.columns, step.rows);
    pty.Type("k");
    EXPECT_EQ(front_end->WaitKey(screen), "k");
    if (step.notice_at.empty()) {
      ReplayTerminal terminal;
      terminal.Feed(pty.Output("\x1b[?25h"));
      EXPECT_EQ(terminal.erases(), 1);
      terminal.ExpectShows(screen, ColourMode::kSgr16);
      continue;
    }
    screen.Write("k");
    pty.Type("l");
    EXPECT_EQ(front_end->WaitKey(screen), "l");
    const std::string notice_frame = step.notice_at + std::string(TerminalPainter::kNotice) + "\x1b[?7h";
    EXPECT_EQ(pty.Output(notice_frame), "\x1b[?25l\x1b[?7l\x1b[0m\x1b[H\x1b[2J" + notice_frame);
  }
  front_end->Finish(screen, 0);
}

TEST(TerminalFrontEndTest, ExactlyEightyByTwentyFourIsEnough) {
  Pty pty(80, 24);
  ASSERT_TRUE(pty.ok());
  auto front_end = OpenOn(pty);
  ASSERT_NE(front_end, nullptr);
  front_end->Finish(Screen{}, 0);
}

TEST(TerminalFrontEndTest, OnlyOneAtATime) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  auto first = OpenOn(pty);
  ASSERT_NE(first, nullptr);
  std::string refusal;
  EXPECT_EQ(TerminalFrontEnd::Open(pty.slave(), pty.slave(), TerminalOptions{}, refusal), nullptr);
  EXPECT_NE(refusal, "");
  first->Finish(Screen{}, 0);
  auto second = OpenOn(pty);
  EXPECT_NE(second, nullptr);
}

TEST(TerminalFrontEndTest, NotATerminalIsRefused) {
  Pipe pipe;
  std::string refusal;
  EXPECT_EQ(TerminalFrontEnd::Open(pipe.fds[0], pipe.fds[1], TerminalOptions{}, refusal), nullptr);
  EXPECT_TRUE(refusal.starts_with("dubsort: cannot use the terminal")) << refusal;
}

}  // namespace
}  // namespace dubsort
