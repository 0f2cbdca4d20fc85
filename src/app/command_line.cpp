#include "app/command_line.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "program/track_files.h"
#include "app/main_flow.h"
#include "console/ascii.h"
#include "console/colours.h"
#include "console/cp437.h"
#include "console/numbers.h"
#include "console/screen_render.h"

namespace dubsort {
namespace {

// The option list of the help screen, below its heading.
constexpr std::array<std::string_view, 8> kOptionLines = {
    "/D:<driveletter>  Specify CD-ROM drive letter",
    "                    (Use 0 if no CD-ROM drive)",
    "/T:<minutes>      Specify tape length per side (in minutes)",
    "/P:<0-3>          Specify progress indicator",
    "                    0 No status display",
    "                    1 Percent-complete status display",
    "                    2 Bar display",
    "                    3 Program-process display",
};

constexpr std::array<std::string_view, 2> kHomePages = {
    "  https://dubsort.example.org/",
    "  https://dubsort.example.net/mirror/",
};

bool IsSpaceOrTab(char ch) { return ch == ' ' || ch == '\t'; }

// --help draws the help screen off-screen and prints its rows, so the help
// text exists once, in ShowHelp. Nothing is read on the way: no key, no file.
class NoKeys final : public FrontEnd {
 public:
  std::string PollKey(const Screen&) override { return {}; }
  std::optional<std::string> WaitKey(const Screen&) override { return std::nullopt; }
  int Finish(const Screen&, int) override { return 0; }
};

class NoTrackFiles final : public TrackFiles {
 public:
  int ReadStart(const std::string&, std::size_t, std::string&) override { return kPathNotFound; }
};

// The help screen as a batch run would print it.
std::string HelpText() {
  NoKeys front_end;
  Console console(front_end);
  NoTrackFiles files;
  Program program{{}, console, files, "/?"};
  try {
    ShowHelp(program);
  } catch (const ProgramEnd&) {
  }
  return DumpScreen(console.screen(), false);
}

// What --help adds for Linux after the help screen.
constexpr std::string_view kOnLinux =
    "\n"
    "On Linux:\n"
    "  dubsort --help     this help as text;  dubsort --version  the version\n"
    "  --plan FILE        when the run ends with the report or with all tracks on\n"
    "                     SIDE ONE, write the tape plan to FILE (FILE.json: as\n"
    "                     JSON; -: to standard output)\n"
    "  DUBSORT_DRIVE_X    what drive letter X reads: a folder of track files or of\n"
    "                     audio files, a playlist, a CD drive or a disc image,\n"
    "                     e.g. DUBSORT_DRIVE_D=/dev/sr0\n"
    "  ESCDELAY           milliseconds ESC waits for the rest of a key (100)\n"
    "  NO_COLOR           set and not empty: no colours\n"
    "  man dubsort        the manual\n";

// A write to a closed pipe or a full disk must not pass for success.
int WriteStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "dubsort: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

void ReadCommandLine(Program& program) {
  ProgramState& s = program.state;
  // The six blanks make the characters read after an option at the very end
  // exist; no test can match inside them.
  const std::string option_text = AsciiLower(program.command_line) + "      ";
  const std::string_view text(option_text);
  // A match consumes nothing: "/d:/t:30" gives the drive "/" and still finds
  // the "/t:" at the next positions.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view here = text.substr(i);
    if (here.starts_with("/d:")) s.DriveLetter = std::string(1, text[i + 3]);
    if (here.starts_with("/t:")) s.TapeMinutes = static_cast<float>(TextToNumber(text.substr(i + 3, 3)));
    if (here.starts_with("/p:")) s.ProgressMode = static_cast<float>(TextToNumber(text.substr(i + 3, 1)));
    if (here.starts_with("/?")) ShowHelp(program);
  }
}

void ShowHelp(Program& program) {
  Console& con = program.console;
  ShowBanner(program);
  con.PrintText("");
  con.PrintText("--Command-line options--");
  con.PrintText("");
  for (std::string_view line : kOptionLines) con.PrintText(line);
  con.PrintText("");
  con.PrintText("For more detailed help or program updates, visit the Dubsort homepage:");
  con.SetColours(colour::kLightBlue, colour::kBlack);
  for (std::string_view line : kHomePages) con.PrintText(line);
  con.SetColours(colour::kLightGrey, colour::kBlack);
  EndProgram(0);
}

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    if (argv[i] != nullptr) line += argv[i];
  }
  std::size_t start = 0;
  while (start < line.size() && IsSpaceOrTab(line[start])) ++start;
  return line.substr(start);
}

std::optional<int> AnswerLinuxOptions(int argc, const char* const* argv) {
  // Any argument, as GNU programs do; the first of them decides. The DOS
  // options all start with "/", so none can be mistaken for one.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view argument(argv[i]);
    if (argument == "--help" || argument == "-h") return PrintHelp();
    if (argument == "--version") return WriteStandardOutput("dubsort " DUBSORT_VERSION "\n");
    if (argument.starts_with("--")) {
      std::fprintf(stderr, "dubsort: unknown option '%s'\nTry 'dubsort --help'.\n", PrintableUtf8(argument).c_str());
      return 2;
    }
  }
  return std::nullopt;
}

int PrintHelp() { return WriteStandardOutput(HelpText() + std::string(kOnLinux)); }

bool AsksForHelp(const std::string& command_line) { return command_line.find("/?") != std::string::npos; }

}  // namespace dubsort
