/*
 * Turns the INI text of a .ccd into a disc table. The text is first parsed whole into a map of
 * sections keyed by upper-case name. The entry sections are then read before the track sections,
 * because each track looks up its session among them. Last, the lead-out is taken from the entries
 * or from the image's size and checked, and the finished table goes to the caller. Each step
 * returns an empty Refusal on success, and the first one that is not empty ends the reading.
 */
#include "formats/clone_cd.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "console/ascii.h"
#include "formats/disc_layout.h"
#include "formats/sheet_text.h"
#include "formats/text_encoding.h"

namespace dubsort {
namespace {

// Compared after Number has parsed the value, so Point=0xa2 and Point=162 both match.
constexpr int kLeadOutPoint = 0xA2;
// Two seconds of 75 frames: 2 * 75 = 150.
constexpr std::int64_t kMsfZero = 150;  // LBA 0 is 00:02:00

// A decimal number, a negative one, or 0x hexadecimal.
std::optional<std::int64_t> Number(std::string_view text) {
  text = Trimmed(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    // Eight digits reach 0xFFFFFFFF, which stays 4294967295 in 64 bits and does not become -1; a
    // negative value needs its minus sign.
    if (text.empty() || text.size() > 8) return std::nullopt;
    for (char c : text) {
      const char lower = AsciiLower(c);
      const int digit = lower >= '0' && lower <= '9' ? lower - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      // For "a2": 0 * 16 + 10 = 10, then 10 * 16 + 2 = 162.
      value = value * 16 + digit;
    }
  } else if (!ParseCount(text, value) || text.size() > 9) {
    // More than nine decimal digits are refused, leading zeros included, the sign not counted.
    return std::nullopt;
  }
  return negative ? -value : value;
}

// One section of the INI file: its name as written, its line, and its keys
// in upper case with their values and lines.
struct Section {
  struct Value {
    std::string text;
    int line = 0;
  };
  std::string name;
  // 0 until ReadSections meets the section's header, which is how it knows a section the map has
  // just made.
  int line = 0;
  std::map<std::string, Value> keys;
};

Refusal Wrong(int line, const std::string& what) { return RefuseAtLine(kUnknownMedium, line, what); }

// The number `key` holds; nothing when the section has no such key or its
// value is no number.
std::optional<std::int64_t> Key(const Section& section, const char* key) {
  const auto found = section.keys.find(key);
  if (found == section.keys.end()) return std::nullopt;
  return Number(found->second.text);
}

// The number `key` must hold, refused (at the section or the key) where it
// is missing or no number.
Refusal NeedKey(const Section& section, const char* key, const char* shown, std::int64_t& value) {
  // Looked up here and not through Key, which gives nothing both for a missing key and for a bad
  // value; the two are refused with different lines and words. `key` is in upper case as the map
  // holds it, `shown` is the spelling for the message.
  const auto found = section.keys.find(key);
  if (found == section.keys.end()) return Wrong(section.line, "[" + Excerpt(section.name) + "] has no " + shown);
  const std::optional<std::int64_t> number = Number(found->second.text);
  if (!number) {
    return Wrong(found->second.line,
                 "[" + Excerpt(section.name) + "] " + shown + "=" + Excerpt(found->second.text) + " is no number");
  }
  value = *number;
  return {};
}

// PLBA, or PMin/PSec/PFrame counted from 00:02:00.
std::optional<std::int64_t> EntryAddress(const Section& section) {
  // A PLBA that is missing or no number falls through to the three time fields, all of which are
  // then needed.
  if (const auto lba = Key(section, "PLBA")) return lba;
  const auto minutes = Key(section, "PMIN"), seconds = Key(section, "PSEC"), frames = Key(section, "PFRAME");
  if (!minutes || !seconds || !frames) return std::nullopt;
  // 00:02:00 gives (0 * 60 + 2) * 75 + 0 - 150 = 0; an earlier time comes out negative, which
  // ReadEntries refuses through ValidSector.
  return (*minutes * 60 + *seconds) * 75 + *frames - kMsfZero;
}

// The upper bound is what makes the later casts to std::int32_t lossless.
bool ValidSector(std::int64_t value) { return value >= 0 && value < (std::int64_t{1} << 31); }

// The sections of the INI text, by name in upper case.
Refusal ReadSections(std::string_view text, std::map<std::string, Section>& sections) {
  Section* current = nullptr;
  for (const SheetLine& line : SheetLines(text)) {
    const std::string_view content = line.text;
    if (content.front() == ';') continue;
    if (content.front() == '[') {
      if (content.back() != ']') return Wrong(line.number, Excerpt(content) + ": a section's name ends with ]");
      const std::string name(Trimmed(content.substr(1, content.size() - 2)));
      // An empty name leaves no current section, so a key=value line after it is refused as lying
      // outside.
      current = name.empty() ? nullptr : &sections[AsciiUpper(name)];
      // A repeated section keeps its first name and line; its keys join the earlier ones, a later
      // value replacing an earlier one.
      if (current && current->line == 0) *current = {name, line.number, {}};
      continue;
    }
    // The first = splits the line, so a value may hold more of them.
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) return Wrong(line.number, Excerpt(content) + ": no key=value");
    if (!current) return Wrong(line.number, Excerpt(content) + " lies outside any [section]");
    current->keys[AsciiUpper(std::string(Trimmed(content.substr(0, equals))))] = {
        std::string(Trimmed(content.substr(equals + 1))), line.number};
  }
  if (!sections.contains("CLONECD")) return Refuse(kUnknownMedium, "no [CloneCD] section: this is no CloneCD file");
  return {};
}

// The session of each track and each session's lead-out, from the [Entry]
// sections.
struct Entries {
  // By track number. Tracks without an entry are absent, and ReadTracks puts them in session 1.
  std::map<std::int64_t, int> track_sessions;
  std::map<std::int64_t, std::int64_t> lead_outs;  // by session
};

Refusal ReadEntries(const std::map<std::string, Section>& sections, Entries& entries) {
  for (const auto& [name, section] : sections) {
    if (!name.starts_with("ENTRY ")) continue;
    const std::string shown = "[" + Excerpt(section.name) + "]";
    std::int64_t point = 0;
    if (Refusal wrong = NeedKey(section, "POINT", "Point", point)) return wrong;
    // A Session that is no number is the first, as CloneCD reads it.
    const std::int64_t session = Key(section, "SESSION").value_or(1);
    if (session < 1 || session > 99) {
      // at() finds the key: a missing Session became 1 above, so only a written one can be out of
      // range.
      return Wrong(section.keys.at("SESSION").line, shown + " Session=" + std::to_string(session) +
                                                         ": sessions are 1 to 99");
    }
    if (point >= 1 && point <= 99) entries.track_sessions[point] = static_cast<int>(session);
    // Other points need no address, so theirs is never looked at.
    if (point != kLeadOutPoint) continue;
    const std::optional<std::int64_t> address = EntryAddress(section);
    if (!address) return Wrong(section.line, shown + " gives a lead-out (Point=0xa2) without its PLBA");
    if (!ValidSector(*address)) {
      return Wrong(section.line, shown + " gives a lead-out at sector " + std::to_string(*address) + ", off the disc");
    }
    entries.lead_outs[session] = *address;
  }
  return {};
}

Refusal ReadTracks(const std::map<std::string, Section>& sections, const Entries& entries, DiscTable& table) {
  for (const auto& [name, section] : sections) {
    if (!name.starts_with("TRACK ")) continue;
    const std::string shown = "[" + Excerpt(section.name) + "]";
    // What follows the six characters of "TRACK ".
    const auto number = Number(name.substr(6));
    if (!number || *number < 1 || *number > 99) return Wrong(section.line, shown + ": track numbers are 1 to 99");
    std::int64_t mode = 0, start = 0;
    if (Refusal wrong = NeedKey(section, "MODE", "MODE", mode)) return wrong;
    if (Refusal wrong = NeedKey(section, "INDEX 1", "INDEX 1", start)) return wrong;
    if (!ValidSector(start)) {
      return Wrong(section.keys.at("INDEX 1").line, shown + " INDEX 1=" + std::to_string(start) + " lies off the disc");
    }
    const auto session = entries.track_sessions.find(*number);
    DiscTrack track{static_cast<int>(*number), mode == 0, static_cast<std::int32_t>(start), 0,
                    session == entries.track_sessions.end() ? 1 : session->second};
    track.line = section.line;
    table.tracks.push_back(std::move(track));
  }
  // The sections come sorted by name, "TRACK 10" before "TRACK 2".
  std::sort(table.tracks.begin(), table.tracks.end(),
            [](const DiscTrack& a, const DiscTrack& b) { return a.number < b.number; });
  return {};
}

}  // namespace

Refusal ReadCloneCd(std::string_view bytes, std::int64_t image_bytes, DiscTable& disc) {
  const std::string text = TextAsUtf8(bytes);
  std::map<std::string, Section> sections;
  if (Refusal wrong = ReadSections(text, sections)) return wrong;
  Entries entries;
  if (Refusal wrong = ReadEntries(sections, entries)) return wrong;
  DiscTable table;
  if (Refusal wrong = ReadTracks(sections, entries, table)) return wrong;

  // The .img holds every sector of every session, without the lead-outs and
  // lead-ins between them.
  const std::int64_t image_sectors = image_bytes / kRawSectorBytes;
  std::int64_t lead_out = image_sectors;
  const std::map<std::int64_t, std::int64_t>& lead_outs = entries.lead_outs;
  if (!lead_outs.empty()) {
    // The map is ordered by session, so this is the lead-out of the highest session, which ends
    // the disc.
    lead_out = lead_outs.rbegin()->second;
    // One gap between each two sessions that have a lead-out. With two, the image must hold at
    // least lead_out - kSessionGapSectors sectors; a larger image passes.
    const auto gaps = static_cast<std::int64_t>(lead_outs.size() - 1) * kSessionGapSectors;
    if (image_sectors < lead_out - gaps) {
      return Refuse(kUnknownMedium, "the image holds " + std::to_string(image_sectors) + " sectors, fewer than the " +
                                        std::to_string(lead_out - gaps) + " up to the lead-out");
    }
    for (const auto& [session, address] : lead_outs) {
      // The last session's address is already the disc's lead_out; only the earlier ones are
      // listed.
      if (session == lead_outs.rbegin()->first) break;
      // Session n goes to element n - 1, and sessions without a lead-out entry keep 0. Lead-outs
      // for sessions 2 and 3 give two elements: 0, then session 2's address.
      if (table.session_lead_outs.size() < static_cast<std::size_t>(session)) {
        table.session_lead_outs.resize(static_cast<std::size_t>(session), 0);
      }
      table.session_lead_outs[static_cast<std::size_t>(session - 1)] = static_cast<std::int32_t>(address);
    }
  }
  // Lead-outs from entries passed this check in ReadEntries, so only one derived from the image's
  // size can fail here, hence the wording.
  if (!ValidSector(lead_out)) {
    return Refuse(kUnknownMedium, "the image holds " + std::to_string(image_sectors) + " sectors, more than any disc");
  }
  table.lead_out = static_cast<std::int32_t>(lead_out);
  if (Refusal wrong = FinishDiscTable(table)) return wrong;
  // Assigned only after every check has passed, so a refusal leaves the caller's table as it was.
  disc = std::move(table);
  return {};
}

}  // namespace dubsort
