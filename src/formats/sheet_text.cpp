#include "formats/sheet_text.h"

namespace dubsort {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

bool Digits(std::string_view text, std::size_t most, std::int64_t& value) {
  if (text.empty() || text.size() > most) return false;
  value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::vector<std::string_view> SheetLines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = Trim(text.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<SheetWord> SheetWords(std::string_view line) {
  std::vector<SheetWord> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    SheetWord word;
    if (line[at] == '"') {
      word.quoted = true;
      // No escapes: a Windows path's backslashes stand as they are.
      for (++at; at < line.size() && line[at] != '"'; ++at) word.text += line[at];
      ++at;  // the closing quote
    } else {
      while (at < line.size() && !IsBlank(line[at])) word.text += line[at++];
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
  frames = (minutes * 60 + seconds) * 75 + part;
  return true;
}

bool ParseCount(std::string_view text, std::int64_t& value) { return Digits(text, 15, value); }

int LineCounter::LineAt(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  if (offset < counted_) {
    counted_ = 0;
    line_ = 1;
  }
  for (; counted_ < offset; ++counted_) {
    const char c = text_[counted_];
    if (c == '\n' || (c == '\r' && (counted_ + 1 == text_.size() || text_[counted_ + 1] != '\n'))) ++line_;
  }
  return line_;
}

}  // namespace dubsort
