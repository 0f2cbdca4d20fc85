#include "support/test_program.h"

#include "app/main_flow.h"
#include "console/cp437.h"

namespace dubsort::testing {

int MemoryTrackFiles::ReadStart(const std::string& dos_path, std::size_t count, std::string& bytes) {
  opened.push_back(dos_path);
  if (auto failure = failures.find(dos_path); failure != failures.end()) return failure->second;
  auto file = files.find(dos_path);
  if (file == files.end()) return kFileAccess;
  bytes = file->second.substr(0, count);
  return 0;
}

void MemoryTrackFiles::AddTrack(const std::string& dos_path, int minutes, int seconds, int frames) {
  std::string bytes(44, '\0');
  bytes.replace(0, 4, "RIFF");
  bytes.replace(8, 8, "CDDAfmt ");
  bytes[40] = static_cast<char>(frames);
  bytes[41] = static_cast<char>(seconds);
  bytes[42] = static_cast<char>(minutes);
  files[dos_path] = bytes;
}

TestProgram::TestProgram(std::string_view keys, std::string command_line)
    : front_end(keys), console(front_end), program{{}, console, files, std::move(command_line)} {}

int TestProgram::Run() {
  int status = 0;
  try {
    RunProgram(program);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  front_end.Finish(console.screen(), status);
  return status;
}

std::string RowText(const Screen& screen, int row) {
  std::string bytes = screen.RowBytes(row);
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return Cp437TextToUtf8(bytes);
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  int last = 0;
  for (int row = 1; row <= Screen::kTextRows; ++row) {
    if (!RowText(screen, row).empty()) last = row;
  }
  for (int row = 1; row <= last; ++row) text += RowText(screen, row) + (row < last ? "\n" : "");
  return text;
}

namespace {
std::string Colours(const Screen& screen, int row, bool foreground) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string colours;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const Cell& cell = screen.at(row, column);
    colours += kHex[(foreground ? cell.fg : cell.bg) & 0xF];
  }
  return colours;
}
}  // namespace

std::string Foregrounds(const Screen& screen, int row) { return Colours(screen, row, true); }
std::string Backgrounds(const Screen& screen, int row) { return Colours(screen, row, false); }

}  // namespace dubsort::testing
