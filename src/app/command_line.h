#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/program.h"

namespace dubsort {

// Takes /D:, /T: and /P: from the command line into the settings; "/?" shows
// the help screen and ends the program.
void ReadCommandLine(Program& program);

// The banner and the option list; ends the program.
void ShowHelp(Program& program);

// The arguments joined with one blank between neighbours, leading blanks
// removed; empty for no arguments or only blanks. The first form skips
// argv[0], the program's name.
std::string JoinCommandLine(int argc, const char* const* argv);
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Which characters of a command line ReadCommandLine reads: each option's
// three or two characters and the characters of its value.
std::vector<bool> DosOptionCharacters(const std::string& command_line);

// Whether ReadCommandLine would set the drive letter (/D:) or the tape
// length (/T:) from this command line.
bool GivesDriveLetter(const std::string& command_line);
bool GivesTapeLength(const std::string& command_line);

// The help screen as text, then what Linux adds to it, on standard output;
// the exit status.
int PrintHelp();

// "dubsort 0.9" on standard output; the exit status.
int PrintVersion();

// True when ReadCommandLine would show the help screen.
bool AsksForHelp(const std::string& command_line);

}  // namespace dubsort
