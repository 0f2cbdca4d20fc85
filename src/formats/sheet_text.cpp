/*
 * Splits text sheets into numbered lines and words, and converts CD times and numbers to and from
 * text. SheetLines gives trimmed views into the caller's text, which must outlive them, and
 * SheetWords copies the words out of one line. The number parsers share Digits, whose length limit
 * rules out overflow, and LineCounter finds a line number from a byte offset.
 */
#include "formats/sheet_text.h"

#include "console/ascii.h"

namespace dubsort {
namespace {

// Needs at least one digit and nothing but digits. A bad character further on leaves value partly
// filled, so it must not be used after false.
bool Digits(std::string_view text, std::size_t most, std::int64_t& value) {
  if (text.empty() || text.size() > most) return false;
  value = 0;
  for (char c : text) {
    if (!IsAsciiDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::vector<SheetLine> SheetLines(std::string_view text) {
  std::vector<SheetLine> lines;
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = Trimmed(text.substr(0, end), IsSheetBlank);
    if (!line.empty()) lines.push_back({number, line});
    if (end == std::string_view::npos) break;
    // CR LF ends one line, as a lone CR or LF does.
    text.remove_prefix(text.substr(end, 2) == "\r\n" ? end + 2 : end + 1);
  }
  return lines;
}

std::vector<SheetWord> SheetWords(std::string_view line) {
  std::vector<SheetWord> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsSheetBlank(line[at])) {
      ++at;
      continue;
    }
    SheetWord word;
    if (line[at] == '"') {
      word.quoted = true;
      // No escapes: a Windows path's backslashes stand as they are.
      for (++at; at < line.size() && line[at] != '"'; ++at) word.text += line[at];
      // After an unclosed quote this steps one past the end, which the loop condition allows for.
      // An empty pair of quotes still gives a word.
      ++at;  // the closing quote
    } else {
      while (at < line.size() && !IsSheetBlank(line[at])) word.text += line[at++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool ParseMsf(std::string_view text, std::int64_t& frames) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  std::int64_t minutes = 0, seconds = 0, part = 0;
  if (!Digits(text.substr(0, first), 4, minutes) || !Digits(text.substr(first + 1, second - first - 1), 2, seconds) ||
      !Digits(text.substr(second + 1), 2, part) || seconds >= 60 || part >= 75) {
    return false;
  }
  // "04:02:10" gives (4 * 60 + 2) * 75 + 10 = 18160 frames. A third colon lands in the last part,
  // where Digits refuses it.
  frames = (minutes * 60 + seconds) * 75 + part;
  return true;
}

bool ParseCount(std::string_view text, std::int64_t& value) { return Digits(text, 15, value); }

std::string Excerpt(std::string_view text) {
  if (text.size() <= kMostShownBytes) return std::string(text);
  // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a character's first
  // byte.
  std::size_t cut = kMostShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string TwoDigits(std::int64_t number) { return (number >= 0 && number < 10 ? "0" : "") + std::to_string(number); }

std::string MsfText(std::int64_t frames) {
  if (frames < 0) return "-" + MsfText(-frames);
  const std::int64_t seconds = frames / 75;
  return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60) + ":" + TwoDigits(frames % 75);
}

int LineCounter::LineAt(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  if (offset < counted_) {
    counted_ = 0;
    line_ = 1;
  }
  for (; counted_ < offset; ++counted_) {
    const char c = text_[counted_];
    // CR LF is counted at its LF, so an offset on that LF still belongs to the line it ends.
    if (c == '\n' || (c == '\r' && (counted_ + 1 == text_.size() || text_[counted_ + 1] != '\n'))) ++line_;
  }
  return line_;
}

}  // namespace dubsort
