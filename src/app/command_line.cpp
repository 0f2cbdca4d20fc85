#include "app/command_line.h"

// Placeholder: the command line joins with its own change.
namespace dubsort {

void ReadCommandLine(Program&) {}

void ShowHelp(Program&) { EndProgram(); }

std::string JoinCommandLine(int, const char* const*) { return {}; }

std::optional<int> AnswerLinuxOptions(int, const char* const*) { return std::nullopt; }

}  // namespace dubsort
