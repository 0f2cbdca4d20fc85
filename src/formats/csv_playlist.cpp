#include "formats/csv_playlist.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "console/ascii.h"
#include "formats/list_fields.h"
#include "formats/sheet_text.h"

namespace dubsort {
namespace {

enum Column : std::size_t { kTitle, kArtist, kLength, kColumns };

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

struct ColumnName {
  std::string_view name;
  Column column;
};

constexpr ColumnName kColumnNames[] = {
    {"Track Name", kTitle},           {"Title", kTitle},
    {"Artist Name(s)", kArtist},      {"Artist", kArtist},
    {"Track Duration (ms)", kLength}, {"Duration", kLength}, {"Length", kLength},
};

// The rows of a CSV text, one at a time. Fields are handed to a visitor
// rather than kept, so that no row of a million commas is held at once.
class CsvRows {
 public:
  explicit CsvRows(std::string_view text) : text_(text), lines_(text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) at_ = kByteOrderMark.size();
  }

  bool AtEnd() const { return at_ >= text_.size(); }

  // The line the next row starts on.
  int Line() { return lines_.LineAt(at_); }

  // Reads the next row, calling `field(column, text)` for each of its
  // fields; a refusal for a quote it cannot read.
  template <typename Visit>
  Refusal Read(Visit field) {
    for (std::size_t column = 0;; ++column) {
      std::size_t end = at_;
      while (end < text_.size() && IsLineBlank(text_[end])) ++end;
      if (end < text_.size() && text_[end] == '"') {
        if (Refusal refusal = ReadQuoted(end)) return refusal;
        field(column, std::string_view(quoted_));
      } else {
        end = std::min(text_.find_first_of(",\r\n", at_), text_.size());
        field(column, text_.substr(at_, end - at_));
      }
      if (end >= text_.size()) {
        at_ = text_.size();
        return {};
      }
      at_ = end + 1;
      if (text_[end] == ',') continue;
      if (text_[end] == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
      return {};
    }
  }

 private:
  // The quoted field whose quote is at `end` into quoted_; `end` is left
  // at what follows it (a comma, a line end or the end of the text).
  Refusal ReadQuoted(std::size_t& end) {
    const std::size_t opening = end;
    quoted_.clear();
    for (std::size_t from = opening + 1;;) {
      const std::size_t quote = text_.find('"', from);
      if (quote == std::string_view::npos) {
        return RefuseAtLine(kUnknownMedium, lines_.LineAt(opening), "a quoted field that is never closed");
      }
      quoted_.append(text_.substr(from, quote - from));
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        quoted_ += '"';
        from = quote + 2;
        continue;
      }
      end = quote + 1;
      break;
    }
    while (end < text_.size() && IsLineBlank(text_[end])) ++end;
    if (end < text_.size() && text_[end] != ',' && text_[end] != '\r' && text_[end] != '\n') {
      return RefuseAtLine(kUnknownMedium, lines_.LineAt(end), "text after the closing quote of a field");
    }
    return {};
  }

  std::string_view text_;
  std::size_t at_ = 0;  // where the next field starts
  LineCounter lines_;
  std::string quoted_;  // the last quoted field, its quotes undone
};

// The length of a row, or why its text is none.
Refusal ReadLength(std::string_view text, int line, std::optional<std::int64_t>& length) {
  std::int64_t hundredths = 0;
  std::string fault;
  if (!ReadClock(text, hundredths, fault) && !ReadMilliseconds(text, hundredths, fault)) {
    fault = "is neither m:ss nor milliseconds";
  }
  if (!fault.empty()) return RefuseAtLine(kUnknownMedium, line, "the length " + QuotedValue(text) + " " + fault);
  length = hundredths;
  return {};
}

}  // namespace

Refusal ParseCsvPlaylist(std::string_view text, std::vector<PlaylistEntry>& entries) {
  entries.clear();
  CsvRows rows(text);
  std::array<std::size_t, kColumns> columns;
  columns.fill(kNoColumn);
  // Rows until the header, the first that is not blank.
  int header_line = 0;
  while (header_line == 0) {
    if (rows.AtEnd()) return Refuse(kUnknownMedium, "the file has no header row");
    const int line = rows.Line();
    bool blank = true;
    Refusal refusal = rows.Read([&](std::size_t column, std::string_view field) {
      const std::string_view name = Trimmed(field, IsWhiteSpace);
      if (!name.empty()) blank = false;
      for (const ColumnName& known : kColumnNames) {
        if (columns[known.column] == kNoColumn && EqualIgnoringCase(name, known.name)) columns[known.column] = column;
      }
    });
    if (refusal) return refusal;
    if (!blank) header_line = line;
  }
  if (columns[kLength] == kNoColumn) {
    return RefuseAtLine(kUnknownMedium, header_line,
                        "the header names no length column (\"Track Duration (ms)\", \"Duration\" or \"Length\")");
  }

  std::array<std::string, kColumns> values;
  while (!rows.AtEnd() && entries.size() < kMostPlaylistEntries) {
    const int line = rows.Line();
    for (std::string& value : values) value.clear();
    bool blank = true;
    Refusal refusal = rows.Read([&](std::size_t column, std::string_view field) {
      if (!Trimmed(field, IsWhiteSpace).empty()) blank = false;
      for (std::size_t kind = 0; kind < kColumns; ++kind) {
        if (columns[kind] == column) values[kind] = field;
      }
    });
    if (blank && !refusal) continue;
    PlaylistEntry entry;
    entry.line = line;
    const std::string_view length = Trimmed(values[kLength], IsWhiteSpace);
    if (!refusal && !length.empty()) refusal = ReadLength(length, line, entry.hundredths);
    if (refusal) {
      entries.clear();
      return refusal;
    }
    SetListTitle(values[kTitle], values[kArtist], entry);
    entries.push_back(std::move(entry));
  }
  return {};
}

}  // namespace dubsort
