#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dubsort {

// The command line as Linux programs take it, around the DOS options: the
// long options, the sources (arguments that name a file, a folder or a
// device), and what is left for the DOS scan of /D:, /T:, /P: and /?.
struct Options {
  std::vector<std::string> dos_arguments;  // in order, for JoinCommandLine
  std::vector<std::string> sources;        // in order; after "--", every argument
  std::optional<std::string> plan;         // --plan FILE: the last one given; "-" is standard output
  std::optional<float> tape_minutes;       // --tape: minutes per side
  std::int64_t leader = 0;                 // --leader, hundredths lost at the start of a side
  std::int64_t gap = 0;                    // --gap, hundredths of silence between two tracks
  std::string fill = "one";                // --fill one|both|balance
  bool keep_order = false;                 // --order keep
  std::vector<std::pair<int, int>> pins;   // --pin SIDE:N,N...: (track number, side 1 or 2), in order
  std::optional<std::string> card;         // --card FILE: .pdf or .svg
  bool letter_paper = false;               // --card-paper letter (else A4)
  std::optional<std::string> title;        // --title TEXT: the card's
  std::optional<std::string> record;       // --record DIR: the folder of the side recordings
  bool record_wav = false;                 // --record-format wav (else flac)
  bool even_loudness = false;              // --even-loudness
  bool help = false;                       // --help or -h
  bool version = false;                    // --version
  std::string error;                       // why the command line cannot be taken (status 2)
};

// Reads the arguments after the program's name. `exists` tells whether a
// path names something (a file, a folder, a device); the product passes
// PathExists. Options take their value from the next argument or after "=",
// whatever it looks like, so that a FILE such as "/tmp/d:x" is never read as
// a DOS option. The first of --help, --version and a refusal ends the reading.
Options ReadOptions(const std::vector<std::string>& arguments, const std::function<bool(const std::string&)>& exists);

bool PathExists(const std::string& path);

// Minutes per side of a tape named or timed as --tape takes it: C46, C60,
// C64, C70, C74, C80, C90, C100, C110 or C120 (half the name's minutes), or
// one side as M or M:SS (46:15 is 46.25). Nothing for anything else.
std::optional<float> TapeSideMinutes(std::string_view text);

// Seconds from 0 to `most`, decimals allowed, as hundredths (halves to even).
std::optional<std::int64_t> SecondsOption(std::string_view text, double most);

// The arguments the DOS scan takes nothing from (no option and no option's
// value lies in them), each with the warning for standard error:
// "ignoring 'Albm': no such file or folder".
std::vector<std::string> IgnoredWordWarnings(const std::vector<std::string>& dos_arguments);

}  // namespace dubsort
