#include "console/console.h"

#include <algorithm>
#include <cstdint>

#include "console/cp437.h"
#include "console/ending.h"
#include "console/keys.h"
#include "console/numbers.h"
#include "console/reply.h"
#include "console/unicode.h"

namespace dubsort {
namespace {

constexpr std::size_t kLongestReply = 255;

// Cells before (row, column) in reading order; column 81, the pending wrap,
// counts the same as column 1 of the next row.
int Offset(int row, int column) { return (row - 1) * Screen::kColumns + column - 1; }

bool IsCharacter(const std::string& key) { return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32; }

// The line being typed and where it stands on the screen. After every change
// the reply is written again from its start, so it wraps and scrolls like any
// text, and the screen's cursor is put at the edit position, where the front
// ends show it.
class LineEditor {
 public:
  explicit LineEditor(Screen& screen)
      : screen_(screen), start_row_(screen.cursor_row()), start_column_(screen.cursor_column()) {}

  // Applies one key; false when it was ENTER, which leaves the cursor just
  // after the reply.
  bool Apply(const std::string& typed);
  void MoveToEnd();
  const std::string& text() const { return text_; }

 private:
  void Redraw(std::size_t freed_cells);

  Screen& screen_;
  int start_row_;
  int start_column_;
  std::string text_;
  std::size_t edit_ = 0;  // index in text_ of the character under the cursor
};

// The readline keys (CTRL+H is BACKSPACE already) as the keys they stand for,
// or for the kills, as themselves.
constexpr char kCtrlA = '\x01', kCtrlB = '\x02', kCtrlD = '\x04', kCtrlE = '\x05', kCtrlF = '\x06', kCtrlK = '\x0b',
               kCtrlU = '\x15', kCtrlW = '\x17';

const std::string& EditingKey(const std::string& pressed) {
  if (pressed.size() != 1) return pressed;
  switch (pressed[0]) {
    case kCtrlA: return key::kHome;
    case kCtrlE: return key::kEnd;
    case kCtrlB: return key::kLeft;
    case kCtrlF: return key::kRight;
    case kCtrlD: return key::kDelete;
    default: return pressed;
  }
}

bool IsKill(const std::string& pressed, char ctrl) { return pressed.size() == 1 && pressed[0] == ctrl; }

bool LineEditor::Apply(const std::string& typed) {
  const std::string& pressed = EditingKey(typed);
  std::size_t freed = 0;
  if (pressed == key::kEnter || pressed == key::kEnd) {
    edit_ = text_.size();
  } else if (pressed == key::kBackspace && edit_ > 0) {
    text_.erase(--edit_, 1);
    freed = 1;
  } else if (pressed == key::kDelete && edit_ < text_.size()) {
    text_.erase(edit_, 1);
    freed = 1;
  } else if (pressed == key::kLeft && edit_ > 0) {
    --edit_;
  } else if (pressed == key::kRight && edit_ < text_.size()) {
    ++edit_;
  } else if (pressed == key::kHome) {
    edit_ = 0;
  } else if (IsKill(pressed, kCtrlK)) {
    freed = text_.size() - edit_;
    text_.erase(edit_);
  } else if (IsKill(pressed, kCtrlU)) {
    freed = edit_;
    text_.erase(0, edit_);
    edit_ = 0;
  } else if (IsKill(pressed, kCtrlW)) {
    // The spaces before the cursor, then the word before them (a reply
    // holds no other blank: TAB is not typed into it).
    std::size_t from = edit_;
    while (from > 0 && text_[from - 1] == ' ') --from;
    while (from > 0 && text_[from - 1] != ' ') --from;
    freed = edit_ - from;
    text_.erase(from, freed);
    edit_ = from;
  } else if (IsCharacter(pressed) && text_.size() < kLongestReply) {
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(edit_++), pressed[0]);
  } else {
    return true;
  }
  Redraw(freed);
  return pressed != key::kEnter;
}

void LineEditor::MoveToEnd() {
  edit_ = text_.size();
  Redraw(0);
}

// `freed_cells` blanks the cells that a shortened reply no longer covers.
void LineEditor::Redraw(std::size_t freed_cells) {
  const int start = Offset(start_row_, start_column_);
  screen_.MoveCursor(start_row_, start_column_);
  screen_.Write(text_);
  const int end_row = screen_.cursor_row();
  const int end_column = screen_.cursor_column();
  // A reply running past row 24 scrolled the screen, and its start with it.
  start_row_ -= (start + static_cast<int>(text_.size()) - Offset(end_row, end_column)) / Screen::kColumns;
  screen_.Write(std::string(freed_cells, ' '));
  if (edit_ == text_.size()) {
    // Not the offset: after a reply ending in column 80 the wrap must stay
    // pending, or ENTER would leave an empty row.
    screen_.MoveCursor(end_row, end_column);
    return;
  }
  const int at = Offset(start_row_, start_column_) + static_cast<int>(edit_);
  screen_.MoveCursor(at / Screen::kColumns + 1, at % Screen::kColumns + 1);
}

}  // namespace

void Console::ClearScreen() { screen_.Clear(); }

void Console::MoveCursor(int row, int column) { screen_.MoveCursor(row, column); }

void Console::SetColours(int foreground, int background) { screen_.SetColours(foreground, background); }

void Console::PrintText(std::string_view text, bool line_end) {
  screen_.Write(text);
  if (line_end) screen_.LineEnd();
}

void Console::PrintNumber(float value, bool line_end) {
  const std::string item = NumberItem(value);
  const int columns_left = Screen::kColumns - screen_.cursor_column() + 1;
  if (screen_.cursor_column() != 1 && static_cast<int>(item.size()) > columns_left) screen_.LineEnd();
  PrintText(item, line_end);
}

void Console::PrintUtf8(std::string_view text, int columns) {
  if (!front_end_.ShowsUnicode()) {
    std::string bytes = Utf8TextToCp437(text);
    bytes.resize(static_cast<std::size_t>(std::max(columns, 0)), ' ');
    return PrintText(bytes, false);
  }
  int used = 0;
  // A character of no width joins the one before it, but none of the text
  // before this one: with nothing of its own to stand on, it is left out.
  bool joinable = false;
  while (!text.empty()) {
    const auto [point, length] = NextCharacter(text);
    const std::string_view bytes = text.substr(0, length);
    text.remove_prefix(length);
    const bool unsafe = point == kMalformed || IsControlCharacter(point);
    const int width = unsafe ? 1 : DisplayWidth(point);
    if (width == 0) {
      if (joinable) screen_.JoinToPrevious(bytes);
      continue;
    }
    if (used + width > columns) break;
    if (unsafe || point < 0x80) {
      screen_.Put(unsafe ? '?' : static_cast<std::uint8_t>(point));
    } else {
      const int cp437 = UnicodeToCp437(point);
      screen_.PutCharacter(bytes, width, cp437 < 0 ? '?' : static_cast<std::uint8_t>(cp437));
    }
    used += width;
    joinable = true;
  }
  if (used < columns) PrintText(std::string(static_cast<std::size_t>(columns - used), ' '), false);
}

void Console::PrintFormatted(std::string_view format, std::initializer_list<long long> values) {
  PrintText(FormatFields(format, values));
}

std::string Console::PollKey() { return front_end_.PollKey(screen_); }

std::string Console::WaitKey() {
  if (auto key = front_end_.WaitKey(screen_)) return *key;
  EndOfInput();
}

void Console::EndOfInput() {
  if (screen_.cursor_column() != 1) screen_.LineEnd();
  PrintText("Input past end of file");
  EndProgram(1);
}

std::string Console::ReadLine() {
  LineEditor editor(screen_);
  for (;;) {
    const std::optional<std::string> key = front_end_.WaitKey(screen_);
    if (!key) {
      editor.MoveToEnd();
      EndOfInput();
    }
    if (!editor.Apply(*key)) break;
  }
  screen_.LineEnd();
  return editor.text();
}

LineReply Console::InputLine(std::string_view prompt, bool question_mark, Reply kind) {
  for (;;) {
    PrintText(prompt, false);
    if (question_mark) PrintText("? ", false);
    const ParsedReply parsed = ParseReply(ReadLine(), kind);
    if (parsed.verdict == ParsedReply::kOk) return LineReply{parsed.text, parsed.number};
    PrintText("");
    if (parsed.verdict == ParsedReply::kOverflow) PrintText("Overflow");
    PrintText("Redo from start");
    PrintText("");
  }
}

}  // namespace dubsort
