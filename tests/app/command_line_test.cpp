#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_screens.h"
#include "support/run_program.h"

namespace dubsort::testing {
namespace {

// The settings after ReadCommandLine, starting from the values RunProgram
// gives before it: no drive, no tape length, progress mode 2.
struct Settings {
  std::string drive;
  float tape;
  float progress;
  bool help;
};

struct CommandLineCase {
  const char* command_line;
  Settings expected;
};

Settings ReadSettings(const std::string& command_line) {
  TestProgram run("", command_line);
  run.state().ProgressMode = kDefaultProgressMode;
  const int status = run.RunStep(ReadCommandLine);
  const bool help = status == 0;
  if (help) {
    EXPECT_EQ(ScreenText(run.screen()), kHelpScreen);
  } else {
    EXPECT_EQ(status, -1) << "ReadCommandLine ended the program without the help";
    EXPECT_EQ(ScreenText(run.screen()), "") << "ReadCommandLine printed something";
  }
  return {run.state().DriveLetter, run.state().TapeMinutes, run.state().ProgressMode, help};
}

TEST(ReadCommandLine, SetsTheSettingsAsTheOptionsSay) {
  const CommandLineCase cases[] = {
      // command line            drive  tape  progress  help
      {"/D:E /T:45",             {"e",  45,   2, false}},
      {"/d:e/t:30",              {"e",  30,   2, false}},  // no blank needed between options
      {"/d:/t:30",               {"/",  30,   2, false}},  // the slash is taken as the drive
      {"/D:0 /T:30 /P:1",        {"0",  30,   1, false}},
      {"/d:ef",                  {"e",  0,    2, false}},  // one character only
      {"/d:",                    {" ",  0,    2, false}},  // at the very end: a blank
      {"/t:30 /d:",              {" ",  30,   2, false}},
      // /T: reads exactly three characters
      {"/t:120",                 {"",   120,  2, false}},
      {"/t:1200",                {"",   120,  2, false}},
      {"/t:45.5",                {"",   45,   2, false}},
      {"/t:4 5",                 {"",   45,   2, false}},  // blanks inside are skipped
      {"/t:30 /p:1",             {"",   30,   1, false}},
      {"/t:",                    {"",   0,    2, false}},  // at the very end: three blanks
      {"/t:0",                   {"",   0,    2, false}},
      {"/t:-5",                  {"",   -5,   2, false}},
      {"/t:abc",                 {"",   0,    2, false}},
      {"/t:&hF",                 {"",   15,   2, false}},  // the hexadecimal form of numbers
      {"/t:2.5",                 {"",   2.5,  2, false}},
      // /P: reads one character
      {"/p:0",                   {"",   0,    0, false}},
      {"/p:3",                   {"",   0,    3, false}},
      {"/p:12",                  {"",   0,    1, false}},
      {"/p:9",                   {"",   0,    9, false}},  // stored as it is
      {"/p:x",                   {"",   0,    0, false}},
      {"/p:",                    {"",   0,    0, false}},
      // either case, anywhere, the last one wins
      {"/T:45 /P:3 /D:Q",        {"q",  45,   3, false}},
      {"/t:30 /t:45",            {"",   45,   2, false}},
      {"/d:e /d:f",              {"f",  0,    2, false}},
      {"record/t:30now",         {"",   30,   2, false}},
      {"/T:30/P:1/D:E",          {"e",  30,   1, false}},
      // text that is no option is ignored
      {"/x:5",                   {"",   0,    2, false}},
      {"hello world",            {"",   0,    2, false}},
      {"d: t:30 p:1",            {"",   0,    2, false}},
      {"/ d:e",                  {"",   0,    2, false}},
      {"      ",                 {"",   0,    2, false}},
      {"\xC4/D:\x8E",            {"\x8E", 0,  2, false}},  // only ASCII letters are lowered
      // "/?" shows the help wherever it stands; options before it are stored
      {"/?",                     {"",   0,    2, true}},
      {"x/?y",                   {"",   0,    2, true}},
      {"/D:E /T:45 /?",          {"e",  45,   2, true}},
      {"/? /D:E",                {"",   0,    2, true}},
      {"/d:/?",                  {"/",  0,    2, true}},
      {"/t:/?",                  {"",   0,    2, true}},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(std::string("command line \"") + c.command_line + "\"");
    const Settings got = ReadSettings(c.command_line);
    EXPECT_EQ(got.drive, c.expected.drive);
    EXPECT_EQ(got.tape, c.expected.tape);
    EXPECT_EQ(got.progress, c.expected.progress);
    EXPECT_EQ(got.help, c.expected.help);
  }
}

TEST(ShowHelp, DrawsTheHelpScreenInItsColoursAndEndsWithStatusZero) {
  TestProgram run;
  EXPECT_EQ(run.RunStep(ShowHelp), 0);
  const Screen& screen = run.screen();
  EXPECT_EQ(ScreenText(screen), kHelpScreen);
  const std::string grey(80, '7');
  EXPECT_EQ(Foregrounds(screen, 1), "FFFFFFF" + std::string(73, '7'));
  for (int row = 2; row <= 16; ++row) EXPECT_EQ(Foregrounds(screen, row), grey) << "row " << row;
  // The addresses only; the rest of their rows keeps the colour it was cleared in.
  EXPECT_EQ(Foregrounds(screen, 17), std::string(30, '9') + std::string(50, '7'));
  EXPECT_EQ(Foregrounds(screen, 18), std::string(37, '9') + std::string(43, '7'));
  // The colours are back to normal: the rest of the screen and what follows.
  EXPECT_EQ(Foregrounds(screen, 19), grey);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(Backgrounds(screen, row), std::string(80, '0')) << "row " << row;
  EXPECT_EQ(screen.cursor_row(), 19);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST(ShowHelp, ClearsWhateverWasOnTheScreen) {
  TestProgram run;
  run.console.PrintText("left over from before");
  EXPECT_EQ(run.RunStep(ShowHelp), 0);
  EXPECT_EQ(ScreenText(run.screen()), kHelpScreen);
}

TEST(CommandLineRun, HelpEndsTheRunBeforeAnythingIsAsked) {
  TestProgram run("e\r30\r", "/T:45 /?");
  EXPECT_EQ(RunAsMain(run), 0);
  EXPECT_EQ(ScreenText(run.screen()), kHelpScreen);
  EXPECT_EQ(run.front_end.keys_waiting(), 5u) << "the help read a key";
  EXPECT_TRUE(run.files.opened.empty()) << "the help opened a track file";
}

// Which start-up questions a run asks with a command line: each question is
// answered when it comes up; the first wait that is no question ends the run.
std::vector<std::string> QuestionsAsked(const std::string& command_line) {
  TestProgram run("", command_line);
  std::vector<std::string> asked;
  run.front_end.on_wait = [&](const Screen& screen) {
    if (run.front_end.keys_waiting() > 0) return;
    const std::string row = RowText(screen, screen.cursor_row());
    if (row.starts_with("Your CD drive letter?") && asked.empty()) {
      asked.push_back("drive");
      run.front_end.Type("e\r");
    } else if (row.starts_with("(e.g. a 60-minute tape is 30 min. per side) ?") &&
               (asked.empty() || asked.back() != "tape")) {
      asked.push_back("tape");
      run.front_end.Type("30\r");
    }
  };
  RunAsMain(run);
  return asked;
}

TEST(CommandLineRun, AsksOnlyForTheSettingsTheCommandLineLeftOut) {
  using Asked = std::vector<std::string>;
  const Asked both = {"drive", "tape"}, drive = {"drive"}, tape = {"tape"}, none = {};
  EXPECT_EQ(QuestionsAsked(""), both);
  EXPECT_EQ(QuestionsAsked("/x:5"), both);
  EXPECT_EQ(QuestionsAsked("/T:30 /P:1"), drive);
  EXPECT_EQ(QuestionsAsked("/D:E /T:45"), none);
  EXPECT_EQ(QuestionsAsked("/d:e"), tape);
  EXPECT_EQ(QuestionsAsked("/t:30 /d:"), none);  // a blank drive letter counts as given
  EXPECT_EQ(QuestionsAsked("/d:e /t:"), tape);
  EXPECT_EQ(QuestionsAsked("/d:e /t:0"), tape);
  EXPECT_EQ(QuestionsAsked("/d:e /t:-5"), none);
}

TEST(JoinCommandLine, JoinsTheArgumentsWithOneBlankAndDropsLeadingBlanks) {
  struct Case {
    std::vector<const char*> arguments;  // after the program's name
    std::string line;
  };
  const Case cases[] = {
      {{}, ""},
      {{"/D:E"}, "/D:E"},
      {{"/D:E", "/T:45"}, "/D:E /T:45"},
      {{"/t:4", "5"}, "/t:4 5"},  // the shell split it; joined it reads 45 again
      {{"/t:4 5"}, "/t:4 5"},
      {{"  /d:e  "}, "/d:e  "},  // trailing blanks stay
      {{"", "/d:e"}, "/d:e"},
      {{"\t /d:e"}, "/d:e"},
      {{"a", "", "b"}, "a  b"},
      {{" "}, ""},
      {{"", ""}, ""},
      {{"  ", " \t", ""}, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"dubsort"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(JoinCommandLine(static_cast<int>(argv.size()), argv.data()), c.line)
        << "with " << c.arguments.size() << " arguments, expected \"" << c.line << "\"";
  }
}

TEST(JoinCommandLine, BlanksOnlyMeanNoCommandLineAtAll) {
  const char* argv[] = {"dubsort", "   ", "  "};
  TestProgram run("", JoinCommandLine(3, argv));
  EXPECT_EQ(run.program.command_line, "");
  EXPECT_EQ(RunAsMain(run), 1);  // asks for the drive; the input has ended
  EXPECT_EQ(ScreenText(run.screen()), kBanner +
                                          "Your CD drive letter?\n"
                                          "Input past end of file");
}

TEST(AsksForHelp, WhereReadCommandLineWouldShowTheHelp) {
  for (const char* line : {"/?", "/T:45 /?", "x/?y", "/d:/?"}) EXPECT_TRUE(AsksForHelp(line)) << line;
  for (const char* line : {"", "/T:45", "?", "/ ?", "--help"}) EXPECT_FALSE(AsksForHelp(line)) << line;
}

}  // namespace
}  // namespace dubsort::testing
