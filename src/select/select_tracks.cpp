#include <cstddef>
#include <cstdint>
#include <string>

#include "console/colours.h"
#include "console/keys.h"
#include "console/numbers.h"
#include "select/select.h"

namespace dubsort {
namespace {

constexpr int kVisibleRows = 15;
constexpr int kListTopRow = 5;
constexpr int kListColumn = 10;

constexpr int kBoxTopRow = kListTopRow - 2;
constexpr int kBoxBottomRow = kListTopRow + kVisibleRows + 1;
constexpr int kBoxColumn = kListColumn - 1;
constexpr int kUpIndicatorRow = kListTopRow - 1;
constexpr int kDownIndicatorRow = kListTopRow + kVisibleRows;
// The heading and the two help lines right of the box.
constexpr int kHeadingRow = 1;
constexpr int kHeadingColumn = 7;
constexpr int kToggleHelpRow = 10;
constexpr int kToggleHelpColumn = 41;
constexpr int kFinishHelpRow = 14;
constexpr int kFinishHelpColumn = 38;
// A flip keeps this much of a row and appends the new mark.
constexpr std::size_t kRowKept = 19;

// Code page 437 box characters.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kUpArrow = '\x18';
constexpr char kDownArrow = '\x19';

// The screen's own state for one run; the tracks it shows live in ProgramState.
struct ListWindow {
  int cursor = 1;  // the highlighted track
  int top = 1;     // the track in the list's first row
  int bottom = 0;  // the track in its last row in use
};

void DrawFrame(Console& con) {
  con.ClearScreen();
  con.MoveCursor(kHeadingRow, kHeadingColumn);
  con.PrintText("Please select the tracks you wish to include on your recording...");
  con.MoveCursor(kToggleHelpRow, kToggleHelpColumn);
  con.PrintText("SPACE: Toggle track");
  con.MoveCursor(kFinishHelpRow, kFinishHelpColumn);
  con.PrintText("Press ENTER when finished.");
  con.MoveCursor(kBoxTopRow, kBoxColumn);
  con.PrintText(std::string{kTopLeft, kHorizontal} + "Track #" + std::string(4, kHorizontal) + "Time" +
                std::string(2, kHorizontal) + "Play" + std::string{kHorizontal, kTopRight});
  const std::string side_line = kVertical + std::string(23, ' ') + kVertical;
  for (int k = 0; k <= kVisibleRows + 1; ++k) {
    con.MoveCursor(kUpIndicatorRow + k, kBoxColumn);
    con.PrintText(side_line);
  }
  con.MoveCursor(kBoxBottomRow, kBoxColumn);
  con.PrintText(kBottomLeft + std::string(23, kHorizontal) + kBottomRight);
}

std::string Indicator(char arrow) {
  std::string indicator;
  for (int i = 0; i < 7; ++i) indicator += std::string("  ") + arrow;
  return indicator + "  ";
}

// The play column's mark of a marked track: Y, or the side it is pinned to.
char MarkOf(const Program& program, int track) {
  const int side = program.pins[static_cast<std::size_t>(track)];
  return side == 1 || side == 2 ? static_cast<char>('0' + side) : 'Y';
}

// The row of one track. The pieces are joined as number texts so that the
// columns line up for 0-99 minutes; longer minutes make a longer row.
std::string RowText(ProgramState& s, int track, char mark) {
  s.CurrentMinutes = s.TrackMinutes[track];
  s.CurrentSeconds = s.TrackSeconds[track];
  std::string row = (track < 10 ? "Track " : "Track") + NumberText(static_cast<float>(track));
  if (s.CurrentMinutes <= 9) row += " ";
  row += "  " + NumberText(s.CurrentMinutes) + (s.CurrentSeconds <= 9 ? ":0" : ":");
  std::string seconds = NumberText(s.CurrentSeconds);
  seconds.erase(0, seconds.find_first_not_of(' '));
  return row + seconds + "   " + mark + "   ";
}

// Row 23 names the highlighted track when the source knows titles at all:
// "Track  3: Artist - Title", cut to the row. A source without titles (track
// files, typed tracks) leaves the row as the screen has always had it.
constexpr int kTitleRow = 23;

bool AnyTitle(const Program& program) {
  for (int i = 1; i <= program.state.TrackCount; ++i) {
    if (!program.track_details[static_cast<std::size_t>(i)].title.empty()) return true;
  }
  return false;
}

// Drawn before the rest, so that the cursor and the colours end where the
// screen without titles leaves them.
void DrawTitle(Program& program, int track) {
  Console& con = program.console;
  const std::string title = TitleLine(program.track_details[static_cast<std::size_t>(track)]);
  const std::string number = title.empty() ? "" : (track < 10 ? "Track  " : "Track ") + std::to_string(track) + ": ";
  con.SetColours(colour::kLightGrey, colour::kBlack);
  con.MoveCursor(kTitleRow, 1);
  con.PrintText(number, false);
  con.PrintUtf8(title, Screen::kColumns - static_cast<int>(number.size()));
}

void Draw(Program& program, const ListWindow& window, const std::string& up, const std::string& down) {
  ProgramState& s = program.state;
  Console& con = program.console;
  if (AnyTitle(program)) DrawTitle(program, window.cursor);
  for (int i = window.top; i <= window.bottom; ++i) {
    con.SetColours(s.TrackPlay[i] == 1 ? colour::kWhite : colour::kDarkGrey,
                   i == window.cursor ? colour::kBlue : colour::kBlack);
    con.MoveCursor(kListTopRow - window.top + i, kListColumn);
    con.PrintText(s.ListLines[i]);
  }
  const std::string blank(23, ' ');
  con.SetColours(colour::kGreen, colour::kBlack);
  con.MoveCursor(kDownIndicatorRow, kListColumn);
  con.PrintText(s.TrackCount > window.bottom ? down : blank);
  con.MoveCursor(kUpIndicatorRow, kListColumn);
  con.PrintText(window.top > 1 ? up : blank);
}

// A new mark keeps the first 19 characters of the row.
void SetMark(ProgramState& s, int track, char mark) {
  std::string& row = s.ListLines[track];
  row = row.substr(0, kRowKept) + mark + "   ";
}

// An unmarked track is pinned to no side.
void Flip(Program& program, int track) {
  ProgramState& s = program.state;
  const bool marked = s.TrackPlay[track] == 1;
  s.TrackPlay[track] = marked ? 0 : 1;
  program.pins[static_cast<std::size_t>(track)] = 0;
  SetMark(s, track, marked ? 'N' : 'Y');
}

// Pins the track to `side`, marking it; pinned there already, it is only
// marked again. An empty list has no track to pin.
void Pin(Program& program, int track, int side) {
  ProgramState& s = program.state;
  if (track > s.TrackCount) return;
  std::int16_t& pin = program.pins[static_cast<std::size_t>(track)];
  pin = pin == side ? 0 : static_cast<std::int16_t>(side);
  s.TrackPlay[track] = 1;
  SetMark(s, track, MarkOf(program, track));
}

bool IsPinKey(const Program& program, const std::string& pressed) {
  return program.pin_keys && (pressed == "1" || pressed == "2");
}

}  // namespace

void SelectTracks(Program& program) {
  ProgramState& s = program.state;
  Console& con = program.console;
  // The frame is drawn in the colours in effect, which are 7 on 0 on every
  // way here.
  DrawFrame(con);
  const std::string up = Indicator(kUpArrow);
  const std::string down = Indicator(kDownArrow);
  for (int i = 1; i <= s.TrackCount; ++i) {
    s.TrackPlay[i] = 1;
    s.ListLines[i] = RowText(s, i, MarkOf(program, i));
  }
  // Never drawn: it stands under the cursor of an empty list, so a flip there
  // has something to rewrite.
  s.ListLines[s.TrackCount + 1] = std::string(20, ' ');
  ListWindow window;
  window.bottom = s.TrackCount > kVisibleRows ? kVisibleRows : s.TrackCount;

  for (;;) {
    Draw(program, window, up, down);
    // A blocking wait delivers the same keys in the same order as polling
    // would, without spinning.
    const std::string pressed = con.WaitKey();
    if (pressed == key::kEsc) {
      con.SetColours(colour::kLightGrey, colour::kBlack);
      EndProgram();
    }
    if (pressed == key::kEnter) break;
    if (pressed == key::kUp) {
      if (window.cursor > 1 && --window.cursor < window.top) {
        --window.top;
        --window.bottom;
      }
    } else if (pressed == key::kDown) {
      if (s.TrackCount > window.cursor && ++window.cursor > window.bottom) {
        ++window.top;
        ++window.bottom;
      }
    } else if (IsPinKey(program, pressed)) {
      Pin(program, window.cursor, pressed[0] - '0');
    } else {
      Flip(program, window.cursor);
    }
  }
  con.SetColours(colour::kLightGrey, colour::kBlack);
  con.ClearScreen();
}

}  // namespace dubsort
