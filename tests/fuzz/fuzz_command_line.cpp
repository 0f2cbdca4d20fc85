// ReadCommandLine on arbitrary command lines. The input is split at NUL bytes
// into arguments and joined as main joins them. The settings it leaves are
// those of the literal scan (every position, in order, a match consuming
// nothing, six blanks appended), it prints nothing unless it meets "/?", and
// "/?" shows the help and ends the program with status 0 (never row 25).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "console/numbers.h"
#include "fuzz_check.h"
#include "support/test_program.h"

namespace {

struct Settings {
  std::string drive;
  float tape = 0;
  float progress = dubsort::kDefaultProgressMode;
  bool help = false;
};

// The scan written the plain way, stopping where the help ends the program.
Settings LiteralScan(const std::string& command_line) {
  Settings settings;
  std::string text = command_line;
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  text += "      ";
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const std::string three = text.substr(i, 3);
    if (three == "/d:") settings.drive = text.substr(i + 3, 1);
    if (three == "/t:") settings.tape = static_cast<float>(dubsort::TextToNumber(text.substr(i + 3, 3)));
    if (three == "/p:") settings.progress = static_cast<float>(dubsort::TextToNumber(text.substr(i + 3, 1)));
    if (text.compare(i, 2, "/?") == 0) {
      settings.help = true;
      return settings;
    }
  }
  return settings;
}

bool BlankScreen(const dubsort::Screen& screen) {
  for (int row = 1; row <= dubsort::Screen::kRows; ++row) {
    if (dubsort::testing::RowBytes(screen, row) != std::string(dubsort::Screen::kColumns, ' ')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments = {"dubsort"};
  arguments.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const std::string command_line = dubsort::JoinCommandLine(static_cast<int>(arguments.size()), argv.data());
  FUZZ_CHECK(command_line.empty() || (command_line[0] != ' ' && command_line[0] != '\t'));
  if (command_line.empty()) return 0;

  dubsort::testing::TestProgram run({}, command_line);
  run.state().ProgressMode = dubsort::kDefaultProgressMode;
  const int status = run.RunStep(dubsort::ReadCommandLine);
  const Settings expected = LiteralScan(command_line);
  const dubsort::ProgramState& s = run.state();
  FUZZ_CHECK(s.DriveLetter == expected.drive);
  FUZZ_CHECK(s.TapeMinutes == expected.tape);
  FUZZ_CHECK(s.ProgressMode == expected.progress);
  const dubsort::Screen& screen = run.screen();
  if (expected.help) {
    FUZZ_CHECK(status == 0);
    FUZZ_CHECK(dubsort::testing::RowText(screen, 5) == "--Command-line options--");
    FUZZ_CHECK(dubsort::testing::RowBytes(screen, dubsort::Screen::kRows) ==
               std::string(dubsort::Screen::kColumns, ' '));
  } else {
    FUZZ_CHECK(status == -1);
    FUZZ_CHECK(BlankScreen(screen));
  }
  return 0;
}
