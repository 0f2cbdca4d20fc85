#include "formats/tracklist.h"

#include <string>

#include "console/ascii.h"
#include "formats/list_fields.h"
#include "formats/sheet_text.h"

namespace dubsort {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view FirstWord(std::string_view text) { return text.substr(0, text.find_first_of(kBlanks)); }

std::string_view LastWord(std::string_view text) {
  const std::size_t blank = text.find_last_of(kBlanks);
  return blank == std::string_view::npos ? text : text.substr(blank + 1);
}

std::size_t LeadingDigits(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && IsAsciiDigit(text[digits])) ++digits;
  return digits;
}

// A dash or a bar standing alone between a title and what is around it.
constexpr std::string_view kSeparators[] = {"-", "|", "\xE2\x80\x93", "\xE2\x80\x94"};

bool IsSeparator(std::string_view word) {
  for (const std::string_view separator : kSeparators) {
    if (word == separator) return true;
  }
  return false;
}

// `text` without the blanks and the one separator word at its start.
std::string_view WithoutLeadingSeparator(std::string_view text) {
  text = Trimmed(text);
  if (IsSeparator(FirstWord(text))) text.remove_prefix(FirstWord(text).size());
  return Trimmed(text);
}

// `text` without the blanks and the one separator word at its end.
std::string_view WithoutTrailingSeparator(std::string_view text) {
  text = Trimmed(text);
  if (IsSeparator(LastWord(text))) text.remove_suffix(LastWord(text).size());
  return Trimmed(text);
}

// Whether the first word of `line` is a track's position.
bool StartsWithPosition(std::string_view line) {
  const std::string_view word = FirstWord(line);
  if (word.size() == line.size()) return false;  // a position with nothing after it is none
  const std::size_t digits = LeadingDigits(word);
  // "1.", "12)"
  if (digits > 0 && digits + 1 == word.size() && (word.back() == '.' || word.back() == ')')) return true;
  // "A1", "B12", "A1.": the sides of up to four records. U2 is a band.
  if (word[0] >= 'A' && word[0] <= 'H') {
    const std::size_t side_digits = LeadingDigits(word.substr(1));
    const std::size_t rest = word.size() - 1 - side_digits;
    return side_digits >= 1 && side_digits <= 2 && (rest == 0 || (rest == 1 && word.back() == '.'));
  }
  if (digits == 0 || digits != word.size()) return false;
  // "01", "1" before a tab, "1 -"
  return word[0] == '0' || line[word.size()] == '\t' || IsSeparator(FirstWord(Trimmed(line.substr(word.size()))));
}

// The clock a length word holds: "3:45" of "3:45", "(3:45)" or "[3:45]".
std::string_view ClockOf(std::string_view word) {
  if (word.size() >= 2 && ((word.front() == '(' && word.back() == ')') || (word.front() == '[' && word.back() == ']'))) {
    return word.substr(1, word.size() - 2);
  }
  return word;
}

// The length word of a line, its last or else its first, and the title
// around it. False for a line without one.
bool FindLength(std::string_view line, std::string_view& clock, std::string_view& title, std::int64_t& hundredths,
                std::string& fault) {
  const std::string_view last = LastWord(line);
  clock = ClockOf(last);
  if (ReadClock(clock, hundredths, fault)) {
    title = WithoutTrailingSeparator(line.substr(0, line.size() - last.size()));
    return true;
  }
  const std::string_view first = FirstWord(line);
  clock = ClockOf(first);
  if (!ReadClock(clock, hundredths, fault)) return false;
  title = WithoutLeadingSeparator(line.substr(first.size()));
  return true;
}

}  // namespace

Refusal ParseTracklist(std::string_view text, std::vector<PlaylistEntry>& entries) {
  entries.clear();
  for (const SheetLine& line : SheetLines(text)) {
    std::string_view rest = line.text;
    if (StartsWithPosition(rest)) rest = WithoutLeadingSeparator(rest.substr(FirstWord(rest).size()));
    std::int64_t hundredths = 0;
    std::string fault;
    std::string_view clock, title;
    if (!FindLength(rest, clock, title, hundredths, fault)) continue;  // a heading, a note: no track
    if (!fault.empty()) {
      entries.clear();
      return RefuseAtLine(kUnknownMedium, line.number, "the length " + QuotedValue(clock) + " " + fault);
    }
    PlaylistEntry entry;
    entry.line = line.number;
    entry.hundredths = hundredths;
    SetListTitle(title, {}, entry);
    entries.push_back(std::move(entry));
    if (entries.size() == kMostPlaylistEntries) break;
  }
  return {};
}

}  // namespace dubsort
