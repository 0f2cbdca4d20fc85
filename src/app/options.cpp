/*
 * Sorts the program's arguments into an Options in one pass from left to right: long options with
 * their values, paths that exist as sources, and the rest for the DOS scan. The small value
 * parsers answer nothing for text they cannot take, and ReadOptions turns that into a refusal in
 * `error`, which ends the pass at once. The word warnings are a separate, later step: they join
 * the leftover arguments again and ask the DOS scan which characters it reads. Both steps work on
 * their parameters alone; the file system is reached through the `exists` callback.
 */
#include "app/options.h"

#include <sys/stat.h>

#include <array>

#include "app/command_line.h"
#include "console/ascii.h"
#include "formats/playlist.h"
#include "program/time_arithmetic.h"

namespace dubsort {
namespace {

// The cassettes sold by length: C46 has 23 minutes a side.
constexpr std::array<std::string_view, 10> kTapeNames = {"C46", "C60", "C64",  "C70",  "C74",
                                                         "C80", "C90", "C100", "C110", "C120"};

// Empty text is refused, so a missing part, as in "5.", ".5" or ":30", fails here. Callers rely on
// this before std::stoi, which would take a sign or leading blanks and throw on no digits.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return false;
  }
  return true;
}

// A plain decimal number ("45", "2.5"): no sign, no exponent.
std::optional<double> PlainDecimal(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // A second point lands in the fraction and fails the digit test: "2.5.1" splits into "2" and
  // "5.1".
  if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction)) || whole.size() > 9) {
    return std::nullopt;
  }
  return std::stod(std::string(text));
}

// The value of option `name`: after "=" in the same argument, else the next
// argument. Advances `i` past what it takes.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       std::string_view name) {
  const std::string& argument = arguments[i];
  // The caller has matched IsOption, so a longer argument has "=" right after the name. "--plan="
  // therefore gives an empty value, not a missing one; callers that need text test for both.
  if (argument.size() > name.size()) return argument.substr(name.size() + 1);
  if (i + 1 >= arguments.size()) return std::nullopt;
  // Leaves `i` on the value, so that the loop's own step in ReadOptions goes on to the argument
  // after it.
  return arguments[++i];
}

// "--name" or "--name=...": which long option `argument` is.
bool IsOption(std::string_view argument, std::string_view name) {
  // The "=" test keeps "--card-paper" from matching "--card" and "--record-format" from matching
  // "--record", so ReadOptions can test the names in any order.
  return argument == name || (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=');
}

// "1:3,7": side 1 or 2, a colon, track numbers 1 to 99 separated by commas.
bool ReadPins(std::string_view text, std::vector<std::pair<int, int>>& pins) {
  if (text.size() < 3 || (text[0] != '1' && text[0] != '2') || text[1] != ':') return false;
  const int side = text[0] - '0';
  text.remove_prefix(2);
  while (true) {
    // For "3,7" this takes "3", then drops "3," and takes "7", which is all that is left and ends
    // the loop. A trailing or doubled comma leaves an empty number, which is refused.
    const std::string_view number = text.substr(0, text.find(','));
    if (!AllDigits(number) || number.size() > 2 || number == "0" || number == "00") return false;
    // Pairs read before a bad number stay in `pins`; the caller refuses the whole command line
    // then. A track given twice is kept twice, and main applies the pairs in order, so the last
    // one wins.
    pins.emplace_back(std::stoi(std::string(number)), side);
    if (number.size() == text.size()) return true;
    text.remove_prefix(number.size() + 1);
  }
}

}  // namespace

// A dangling link or a path that cannot be reached counts as absent, and ReadOptions then leaves
// the argument to the DOS scan.
bool PathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

std::optional<float> TapeSideMinutes(std::string_view text) {
  for (std::string_view name : kTapeNames) {
    if (EqualIgnoringCase(text, name)) return static_cast<float>(std::stoi(std::string(name.substr(1)))) / 2;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    const std::optional<double> minutes = PlainDecimal(text);
    // Zero is refused because a TapeMinutes of 0 means not yet set and would bring up the question
    // for the tape length.
    if (!minutes || *minutes <= 0) return std::nullopt;
    return static_cast<float>(*minutes);
  }
  const std::string_view minutes = text.substr(0, colon), seconds = text.substr(colon + 1);
  // Seconds need both digits, so 46:5 is refused rather than guessed at. Six digits of minutes
  // keep std::stoi within range.
  if (!AllDigits(minutes) || minutes.size() > 6 || seconds.size() != 2 || !AllDigits(seconds)) return std::nullopt;
  const int whole_seconds = std::stoi(std::string(seconds));
  const int whole_minutes = std::stoi(std::string(minutes));
  if (whole_seconds > 59 || (whole_minutes == 0 && whole_seconds == 0)) return std::nullopt;
  return static_cast<float>(whole_minutes + whole_seconds / kSecondsPerMinute);
}

std::optional<std::int64_t> SecondsOption(std::string_view text, double most) {
  // Rounded from the decimal digits themselves, as a playlist's seconds are:
  // 2.345 is 234.5 hundredths exactly, which no double holds.
  if (!PlainDecimal(text)) return std::nullopt;
  const std::optional<std::int64_t> hundredths = ParseSeconds(text);
  // The limit is tested after rounding, so 30.004 still passes a limit of 30. No lower test is
  // needed, since PlainDecimal takes no sign.
  if (!hundredths || *hundredths > most * kHundredthsPerSecond) return std::nullopt;
  return hundredths;
}

Options ReadOptions(const std::vector<std::string>& arguments, const std::function<bool(const std::string&)>& exists) {
  Options options;
  // Returns a copy of what was read so far along with the error, so a caller must look at `error`
  // before it uses the other fields.
  const auto refuse = [&options](std::string error) {
    options.error = std::move(error);
    return options;
  };
  bool record_format = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      // What follows "--" is not tested for existence: a name that starts with dashes can be
      // given, and a missing file is reported when the sources are read instead of passing to the
      // DOS scan.
      options.sources.insert(options.sources.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                             arguments.end());
      break;
    }
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
    if (argument == "--version") {
      options.version = true;
      return options;
    }
    if (IsOption(argument, "--plan")) {
      options.plan = OptionValue(arguments, i, "--plan");
      if (!options.plan || options.plan->empty()) return refuse("option '--plan' needs a file name");
    } else if (IsOption(argument, "--tape")) {
      const std::optional<std::string> value = OptionValue(arguments, i, "--tape");
      options.tape_minutes = value ? TapeSideMinutes(*value) : std::nullopt;
      if (!options.tape_minutes) {
        return refuse("option '--tape' needs a tape (C46, C60, C64, C70, C74, C80, C90, C100, C110, C120) "
                      "or the minutes of one side (45, 46:15)");
      }
    } else if (IsOption(argument, "--leader") || IsOption(argument, "--gap")) {
      const bool leader = IsOption(argument, "--leader");
      const std::optional<std::string> value = OptionValue(arguments, i, leader ? "--leader" : "--gap");
      const std::optional<std::int64_t> hundredths = value ? SecondsOption(*value, leader ? 60 : 30) : std::nullopt;
      if (!hundredths) {
        return refuse(leader ? "option '--leader' needs the seconds of tape lost at a side's start, 0 to 60"
                             : "option '--gap' needs the seconds of silence between two tracks, 0 to 30");
      }
      (leader ? options.leader : options.gap) = *hundredths;
    } else if (IsOption(argument, "--fill")) {
      const std::optional<std::string> fill = OptionValue(arguments, i, "--fill");
      if (!fill || (*fill != "one" && *fill != "both" && *fill != "balance")) {
        return refuse("option '--fill' needs one, both or balance");
      }
      options.fill = *fill;
    } else if (IsOption(argument, "--order")) {
      const std::optional<std::string> order = OptionValue(arguments, i, "--order");
      if (!order || *order != "keep") return refuse("option '--order' needs keep");
      options.keep_order = true;
    } else if (IsOption(argument, "--pin")) {
      const std::optional<std::string> pins = OptionValue(arguments, i, "--pin");
      // Repeated --pin options add to the list, where other options replace their earlier value.
      // Whether the tracks exist is tested in main, once the sources are read.
      if (!pins || !ReadPins(*pins, options.pins)) {
        return refuse("option '--pin' needs a side and track numbers, as 1:3,7 or 2:12");
      }
    } else if (IsOption(argument, "--card")) {
      options.card = OptionValue(arguments, i, "--card");
      // The ending is required, so "-" for standard output is refused here, unlike with --plan.
      if (!options.card || !(EndsWithIgnoringCase(*options.card, ".pdf") || EndsWithIgnoringCase(*options.card, ".svg"))) {
        return refuse("option '--card' needs a file name ending in .pdf or .svg");
      }
    } else if (IsOption(argument, "--card-paper")) {
      const std::optional<std::string> paper = OptionValue(arguments, i, "--card-paper");
      if (!paper || !(EqualIgnoringCase(*paper, "a4") || EqualIgnoringCase(*paper, "letter"))) {
        return refuse("option '--card-paper' needs a4 or letter");
      }
      options.letter_paper = EqualIgnoringCase(*paper, "letter");
    } else if (IsOption(argument, "--title")) {
      options.title = OptionValue(arguments, i, "--title");
      // An empty title is accepted: "--title=" gives a card with no title text, where leaving the
      // option out falls back to an album name.
      if (!options.title) return refuse("option '--title' needs the tape's title");
    } else if (IsOption(argument, "--record")) {
      options.record = OptionValue(arguments, i, "--record");
      if (!options.record || options.record->empty()) return refuse("option '--record' needs a folder");
    } else if (IsOption(argument, "--record-format")) {
      const std::optional<std::string> format = OptionValue(arguments, i, "--record-format");
      if (!format || !(EqualIgnoringCase(*format, "flac") || EqualIgnoringCase(*format, "wav"))) {
        return refuse("option '--record-format' needs flac or wav");
      }
      options.record_wav = EqualIgnoringCase(*format, "wav");
      // Remembered apart from `record_wav`, which is false both for flac and when the option was
      // not given.
      record_format = true;
    } else if (argument == "--even-loudness") {
      options.even_loudness = true;
    } else if (argument.starts_with("--")) {
      return refuse("unknown option '" + argument + "'");
    } else if (exists(argument)) {
      // Existence is tested before the argument is left to the DOS scan, so a path that exists is
      // a source even if it looks like a DOS option.
      options.sources.push_back(argument);
    } else {
      options.dos_arguments.push_back(argument);
    }
  }
  // Tested after the loop because --record may come after the options that depend on it. With both
  // given, the message names --record-format.
  if (!options.record && (record_format || options.even_loudness)) {
    return refuse(std::string("option '") + (record_format ? "--record-format" : "--even-loudness") +
                  "' needs --record DIR");
  }
  return options;
}

std::vector<std::string> IgnoredWordWarnings(const std::vector<std::string>& dos_arguments) {
  // The arguments as JoinCommandLine joins them, and where each starts.
  std::string line;
  std::vector<std::size_t> starts;
  for (const std::string& argument : dos_arguments) {
    // Tests `starts` rather than `line`, because an empty first argument leaves the line empty yet
    // still needs the blank after it.
    if (!starts.empty()) line += ' ';
    starts.push_back(line.size());
    line += argument;
  }
  const std::string command_line = JoinCommandLine(dos_arguments);
  const std::size_t blanks = line.size() - command_line.size();
  const std::vector<bool> read = DosOptionCharacters(command_line);
  std::vector<std::string> warnings;
  for (std::size_t a = 0; a < dos_arguments.size(); ++a) {
    bool taken = false;
    for (std::size_t c = 0; c < dos_arguments[a].size() && !taken; ++c) {
      const std::size_t at = starts[a] + c;
      // The first test must come before the subtraction, which is unsigned and would wrap for a
      // dropped blank. One character read is enough to count the argument as taken.
      taken = at >= blanks && at - blanks < read.size() && read[at - blanks];
    }
    // Empty and blank arguments get no warning, as there is no word to name.
    if (!taken && dos_arguments[a].find_first_not_of(" \t") != std::string::npos) {
      warnings.push_back("ignoring '" + dos_arguments[a] + "': no such file or folder");
    }
  }
  return warnings;
}

}  // namespace dubsort
