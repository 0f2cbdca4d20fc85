#include "console/console.h"

#include "console/ending.h"
#include "console/numbers.h"
#include "console/reply.h"

namespace dubsort {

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

void Console::PrintFormatted(std::string_view format, std::initializer_list<long long> values) {
  PrintText(FormatFields(format, values));
}

std::string Console::PollKey() { return front_end_.PollKey(screen_); }

std::string Console::WaitKey() {
  if (auto key = front_end_.WaitKey(screen_)) return *key;
  if (screen_.cursor_column() != 1) screen_.LineEnd();
  PrintText("Input past end of file");
  throw ProgramEnd{1};
}

std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    const std::string key = WaitKey();
    if (key == "\r") break;
    if (key == "\b") {
      if (!line.empty()) line.pop_back();
      continue;
    }
    if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32) {
      line += key;
      screen_.Write(key);
    }
  }
  screen_.LineEnd();
  return line;
}

LineReply Console::InputLine(std::string_view prompt, bool question_mark, Reply kind) {
  for (;;) {
    PrintText(prompt, false);
    if (question_mark) PrintText("? ", false);
    const ParsedReply parsed = ParseReply(ReadLine(), kind);
    if (parsed.verdict == ParsedReply::kOk) return LineReply{parsed.text, parsed.number};
    screen_.LineEnd();
    if (parsed.verdict == ParsedReply::kOverflow) PrintText("Overflow");
    PrintText("Redo from start");
    screen_.LineEnd();
  }
}

}  // namespace dubsort
