/*
 * Turns the bytes of an .m3u, .m3u8 or .pls playlist into entries with a path, a file to open, a
 * length and a title. ParsePlaylist converts the bytes to UTF-8, then ParseM3u or ParsePls walks
 * the lines with ForEachLine and hands them to the line parsers, which fill a PlaylistEntry passed
 * by reference. An .m3u gives the details before the path, so one pending entry carries them
 * forward; a .pls numbers its keys, so its entries gather in a map by number. Lines that fit no
 * parser are skipped, not reported.
 */
#include "formats/playlist.h"

#include <map>

#include "console/ascii.h"
#include "formats/text_encoding.h"

namespace dubsort {
namespace {

// The highest N of a .pls entry kept; beyond it, no playlist numbers its entries.
constexpr int kHighestPlsIndex = 9999;
// Divided by 100, this lets ParseSeconds take up to 21474836 whole seconds, so its running number
// stops far from overflow however many digits follow.
constexpr std::int64_t kMostHundredths = std::int64_t{1} << 31;

// "scheme://": letters first, then letters, digits, "+", "-" or ".".
bool IsUrl(std::string_view path) {
  // The whole "://" is looked for, so a drive path such as C:\Music\a.flac does not match and
  // stays a file path.
  const std::size_t colon = path.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = AsciiLower(path[i]);
    const bool letter = c >= 'a' && c <= 'z';
    if (!(letter || (i > 0 && (IsAsciiDigit(c) || c == '+' || c == '-' || c == '.')))) return false;
  }
  return true;
}

int HexDigit(char c) {
  const char lower = AsciiLower(c);
  return IsAsciiDigit(lower) ? lower - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Calls `line` for each line of `text` with its number, without its CR LF
// or LF.
template <typename Each>
void ForEachLine(std::string_view text, Each line) {
  // A callback that returns false ends the walk. Text that ends in LF leaves nothing after
  // remove_prefix, so no empty last line is reported.
  for (int number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    std::string_view current = text.substr(0, end);
    if (!current.empty() && current.back() == '\r') current.remove_suffix(1);
    if (!line(current, number)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::vector<PlaylistEntry> ParseM3u(std::string_view text) {
  std::vector<PlaylistEntry> entries;
  PlaylistEntry pending;  // what the #EXTINF before the next path said
  ForEachLine(text, [&](std::string_view line, int number) {
    // A path line completes the pending entry, which is then reset so that a title or length does
    // not carry over to a path without its own #EXTINF. Of two #EXTINF lines before one path the
    // later counts.
    if (ParseExtinf(line, pending)) return true;
    if (!ParseM3uPath(line, pending)) return true;
    pending.line = number;
    entries.push_back(std::move(pending));
    pending = {};
    return entries.size() < kMostPlaylistEntries;
  });
  return entries;
}

std::vector<PlaylistEntry> ParsePls(std::string_view text) {
  // By N, since a .pls may list its keys in any order.
  std::map<int, PlaylistEntry> numbered;
  ForEachLine(text, [&](std::string_view line, int number) {
    PlsLine parsed;
    if (!ParsePlsLine(line, parsed)) return true;
    // The entry is made on first sight of its number, so File3, Title3 and Length3 fill the same
    // one in whatever order they come.
    PlaylistEntry& entry = numbered[parsed.index];
    switch (parsed.key) {
      case PlsLine::Key::kFile:
        if (ParseM3uPath(parsed.value, entry)) entry.line = number;
        break;
      case PlsLine::Key::kTitle:
        SetPlaylistTitle(Trimmed(parsed.value), entry);
        break;
      case PlsLine::Key::kLength:
        entry.hundredths = ParseSeconds(parsed.value);
        break;
    }
    return true;
  });
  std::vector<PlaylistEntry> entries;
  // The map runs by rising number, so gaps in the numbering do no harm and the limit of 99 keeps
  // the lowest numbers that name a file.
  for (auto& [index, entry] : numbered) {
    // A title or length without its file is no entry.
    if (entry.path.empty()) continue;
    entries.push_back(std::move(entry));
    if (entries.size() == kMostPlaylistEntries) break;
  }
  return entries;
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so "%4" at its end is copied as it stands. "%20" gives
    // 2 * 16 + 0 = 32, a blank.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) {
      decoded += text[i];
      continue;
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

std::vector<PlaylistEntry> ParsePlaylist(std::string_view bytes, PlaylistFormat format) {
  const std::string text =
      TextAsUtf8(bytes, format == PlaylistFormat::kM3u8 ? LegacyText::kAsItStands : LegacyText::kWindows1252);
  return format == PlaylistFormat::kPls ? ParsePls(text) : ParseM3u(text);
}

std::optional<std::int64_t> ParseSeconds(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || !IsAsciiDigit(text.front())) return std::nullopt;  // -1, other negatives, words
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > kMostHundredths / 100) return std::nullopt;
  }
  // The fraction: two digits of hundredths, the rest decides the rounding.
  std::int64_t hundredths = 0;
  int rest = 0;  // 0 nothing after the hundredths, 1 below a half, 2 a half, 3 above
  if (i < text.size() && text[i] == '.') {
    ++i;
    int digits = 0;
    // Digits after the second are folded into rest: the third sets it, and a later non-zero digit
    // lifts a half to above a half, or nothing to below a half. "3.1250" stays at 2, "3.1251"
    // becomes 3.
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i, ++digits) {
      const int digit = text[i] - '0';
      if (digits < 2) {
        hundredths = hundredths * 10 + digit;
      } else if (digits == 2) {
        rest = digit > 5 ? 3 : digit == 5 ? 2 : digit > 0 ? 1 : 0;
      } else if (digit > 0 && rest == 2) {
        rest = 3;
      } else if (digit > 0 && rest == 0) {
        rest = 1;
      }
    }
    // A single digit is tenths: "215.5" gives 5, then 50.
    if (digits == 1) hundredths *= 10;
  }
  if (i != text.size()) return std::nullopt;  // "1e40", "3:25", "12abc"
  std::int64_t total = whole * 100 + hundredths;
  // "3.125" has total 312 and rest 2 and stays 312, while "3.135" has 313 and becomes 314. A carry
  // into the seconds needs no extra step: "3.999" goes from 399 to 400.
  if (rest == 3 || (rest == 2 && total % 2 == 1)) ++total;
  return total;
}

void SetPlaylistTitle(std::string_view title, PlaylistEntry& entry) {
  // Later dashes stay in the title: "A - B - C" gives artist A and title "B - C".
  const std::size_t dash = title.find(" - ");
  if (dash == std::string_view::npos) {
    entry.title = std::string(title);
    entry.artist.clear();
    return;
  }
  entry.artist = std::string(title.substr(0, dash));
  entry.title = std::string(title.substr(dash + 3));
}

bool ParseExtinf(std::string_view line, PlaylistEntry& entry) {
  constexpr std::string_view kTag = "#EXTINF:";
  if (!StartsWithIgnoringCase(line, kTag)) return false;
  line.remove_prefix(kTag.size());
  const std::size_t comma = line.find(',');
  // Without a comma substr takes the whole rest, so "#EXTINF:215" still sets the length.
  std::string_view seconds = Trimmed(line.substr(0, comma));
  // Attributes (tvg-id="..." and the like) follow the seconds after a blank.
  const std::size_t blank = seconds.find_first_of(" \t");
  if (blank != std::string_view::npos) seconds = seconds.substr(0, blank);
  entry.hundredths = ParseSeconds(seconds);
  if (comma != std::string_view::npos) {
    SetPlaylistTitle(Trimmed(line.substr(comma + 1)), entry);
  } else {
    entry.title.clear();
    entry.artist.clear();
  }
  return true;
}

std::optional<std::string> FileUrlPath(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (!StartsWithIgnoringCase(url, kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  // The host: none, or this machine by name.
  const std::size_t slash = url.find('/');
  const std::string_view host = url.substr(0, slash);
  if (slash == std::string_view::npos || !(host.empty() || EqualIgnoringCase(host, "localhost"))) return std::nullopt;
  std::string path = PercentDecoded(url.substr(slash));
  // A Windows drive: "file:///C:/Music/a.flac".
  if (path.size() >= 3 && path[2] == ':' && ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z'))) {
    path.erase(0, 1);
  }
  return path;
}

bool ParseM3uPath(std::string_view line, PlaylistEntry& entry) {
  line = Trimmed(line);
  if (line.empty() || line.front() == '#') return false;
  entry.path = std::string(line);
  entry.url = IsUrl(line);
  entry.file = entry.url ? "" : entry.path;
  // A file URL is first taken as a URL, then turned into a file once FileUrlPath accepts it, while
  // path keeps the URL as written. One with another host stays a URL with an empty file.
  if (const std::optional<std::string> file = entry.url ? FileUrlPath(line) : std::nullopt) {
    entry.url = false;
    entry.file = *file;
  }
  return true;
}

bool ParsePlsLine(std::string_view line, PlsLine& parsed) {
  line = Trimmed(line);
  struct Key {
    std::string_view name;
    PlsLine::Key key;
  };
  constexpr Key kKeys[] = {{"File", PlsLine::Key::kFile}, {"Title", PlsLine::Key::kTitle},
                           {"Length", PlsLine::Key::kLength}};
  for (const Key& key : kKeys) {
    if (!StartsWithIgnoringCase(line, key.name)) continue;
    std::string_view rest = line.substr(key.name.size());
    int index = 0;
    std::size_t i = 0;
    for (; i < rest.size() && IsAsciiDigit(rest[i]); ++i) {
      index = index * 10 + (rest[i] - '0');
      if (index > kHighestPlsIndex) return false;
    }
    // Refuses a key without a number, such as "FileName=", and number 0.
    if (i == 0 || index == 0) return false;
    rest.remove_prefix(i);
    rest = Trimmed(rest);
    if (rest.empty() || rest.front() != '=') return false;
    // The value is a view into the caller's line and may start with blanks, which the functions
    // that ParsePls passes it to trim.
    parsed = {key.key, index, rest.substr(1)};
    return true;
  }
  return false;
}

}  // namespace dubsort
