#include "app/command_line.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "acquire/places/source_kinds.h"
#include "app/main_flow.h"
#include "program/track_files.h"
#include "console/ascii.h"
#include "console/colours.h"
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

// --help: how Linux users name their music first, then the DOS program's
// own help screen for the drive-letter way, then what Linux adds to it. The
// kinds of source come from their table.
constexpr std::string_view kUsage =
    "Usage: dubsort [options] [SOURCE...]\n"
    "\n"
    "Plans a cassette tape from the music you name: the tracks of every SOURCE\n"
    "(a folder, a playlist, a disc image, a CD drive) in one list, side one\n"
    "filled as fully as possible without running over.\n"
    "\n"
    "  dubsort --tape C90 ~/Music/Album ~/Music/live.cue mix.m3u\n"
    "  dubsort --tape 45 --leader 5 --gap 3 --plan side.txt ~/Music/Album\n"
    "\n"
    "Options:\n"
    "  --tape TAPE        the tape: C46, C60, C64, C70, C74, C80, C90, C100, C110 or\n"
    "                     C120 (a side is half its minutes), or one side as M or\n"
    "                     M:SS (46:15); instead of the tape question\n"
    "  --leader SECONDS   tape lost at the start of each side, 0 to 60\n"
    "  --gap SECONDS      silence between two tracks on a side, 0 to 30\n"
    "  --fill one         side one as full as it goes, side two the rest (default)\n"
    "  --fill both        the most music on both sides, what does not fit left out\n"
    "  --fill balance     the most music, on sides as equal as they can be\n"
    "  --order keep       each side a run of the list, side two from where one ends\n"
    "  --pin SIDE:N,...   tracks N of the list on side 1 or 2 (--pin 1:3,7 --pin\n"
    "                     2:12); on the selection screen the keys 1 and 2 pin too\n"
    "  --plan FILE        when the run ends with the report or with all tracks on\n"
    "                     SIDE ONE, write the tape plan to FILE (FILE.json: as\n"
    "                     JSON; -: to standard output)\n"
    "  --card FILE        the same, the tape's J-card to print (FILE.pdf or .svg);\n"
    "                     --card-paper a4|letter, --title TEXT\n"
    "  --record DIR       at the same ends, record each side into DIR as one file\n"
    "                     to play into the deck, with its cue sheet and playlist\n"
    "  --record-format F  flac (the default) or wav: 44.1 kHz stereo, 24 bits\n"
    "  --even-loudness    with --record: every track as loud as the quietest\n"
    "  --help, -h         this help;  --version  the version\n"
    "  --                 every argument after it is a SOURCE\n"
    "\n"
    "A SOURCE is any of these kinds:\n";
constexpr std::string_view kDosWay =
    "\n"
    "Without a SOURCE, Dubsort reads a CD drive by its letter, as on DOS:\n"
    "\n";
constexpr std::string_view kOnLinux =
    "\n"
    "On Linux:\n"
    "  DUBSORT_DRIVE_X    what drive letter X reads, a SOURCE of any kind above\n"
    "                     (DUBSORT_DRIVE_D=/dev/sr0)\n"
    "  ESCDELAY           milliseconds ESC waits for the rest of a key (100)\n"
    "  NO_COLOR           set and not empty: no colours\n"
    "  man dubsort        the manual\n";

// The names of the kinds of source, comma-separated, in lines of at most 79
// columns under the options' second column.
std::string KindsOfSource() {
  constexpr std::string_view kIndent = "  ";
  std::string text, line(kIndent);
  const std::span<const SourceKind> kinds = SourceKinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::string item = std::string(kinds[i].name) + (i + 1 < kinds.size() ? "," : "");
    if (line.size() > kIndent.size() && line.size() + 1 + item.size() > 79) {
      text += line + "\n";
      line = kIndent;
    }
    line += (line.size() > kIndent.size() ? " " : "") + item;
  }
  return text + line + "\n";
}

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
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return JoinCommandLine(arguments);
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += arguments[i];
  }
  std::size_t start = 0;
  while (start < line.size() && IsLineBlank(line[start])) ++start;
  return line.substr(start);
}

std::vector<bool> DosOptionCharacters(const std::string& command_line) {
  // The scan of ReadCommandLine, marking instead of setting.
  const std::string text = AsciiLower(command_line);
  std::vector<bool> read(text.size(), false);
  const auto mark = [&read](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count && i < read.size(); ++i) read[i] = true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view here = std::string_view(text).substr(i);
    if (here.starts_with("/d:") || here.starts_with("/p:")) mark(i, 4);
    if (here.starts_with("/t:")) mark(i, 6);
    if (here.starts_with("/?")) mark(i, 2);
  }
  return read;
}

bool GivesDriveLetter(const std::string& command_line) {
  return AsciiLower(command_line).find("/d:") != std::string::npos;
}

bool GivesTapeLength(const std::string& command_line) {
  return AsciiLower(command_line).find("/t:") != std::string::npos;
}

int PrintHelp() {
  return WriteStandardOutput(std::string(kUsage) + KindsOfSource() + std::string(kDosWay) + HelpText() +
                             std::string(kOnLinux));
}

int PrintVersion() { return WriteStandardOutput("dubsort " DUBSORT_VERSION "\n"); }

bool AsksForHelp(const std::string& command_line) { return command_line.find("/?") != std::string::npos; }

}  // namespace dubsort
