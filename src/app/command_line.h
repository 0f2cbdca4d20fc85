#pragma once

#include <optional>
#include <string>

#include "program/program.h"

namespace dubsort {

// Takes /D:, /T: and /P: from the command line into the settings; "/?" shows
// the help screen and ends the program.
void ReadCommandLine(Program& program);

// The banner and the option list; ends the program.
void ShowHelp(Program& program);

// The arguments joined with one blank between neighbours, leading blanks
// removed; empty for no arguments or only blanks.
std::string JoinCommandLine(int argc, const char* const* argv);

// Answers --help, -h and --version on standard output, as a Linux command
// does, and any other argument starting with "--" as an unknown option on
// standard error (status 2); gives the exit status, or no value for every
// other command line.
std::optional<int> AnswerLinuxOptions(int argc, const char* const* argv);

// The help screen as text, then what Linux adds to it, on standard output;
// the exit status.
int PrintHelp();

// True when ReadCommandLine would show the help screen.
bool AsksForHelp(const std::string& command_line);

}  // namespace dubsort
