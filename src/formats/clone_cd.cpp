#include "formats/clone_cd.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "formats/disc_layout.h"
#include "formats/sheet_text.h"
#include "console/ascii.h"

namespace dubsort {
namespace {

constexpr int kLeadOutPoint = 0xA2;
constexpr std::int64_t kMsfZero = 150;  // LBA 0 is 00:02:00

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number, a negative one, or 0x hexadecimal.
std::optional<std::int64_t> Number(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::int64_t value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    if (text.empty() || text.size() > 8) return std::nullopt;
    for (char c : text) {
      const char lower = AsciiLower(c);
      const int digit = lower >= '0' && lower <= '9' ? lower - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
  } else if (!ParseCount(text, value) || text.size() > 9) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// One section of the INI file: its keys in upper case.
using Section = std::map<std::string, std::string>;

struct Entry {
  std::int64_t session = 1, point = 0;
  std::optional<std::int64_t> lba;
};

std::optional<std::int64_t> Key(const Section& section, const char* key) {
  const auto found = section.find(key);
  if (found == section.end()) return std::nullopt;
  return Number(found->second);
}

// PLBA, or PMin/PSec/PFrame counted from 00:02:00.
std::optional<std::int64_t> EntryAddress(const Section& section) {
  if (const auto lba = Key(section, "PLBA")) return lba;
  const auto minutes = Key(section, "PMIN"), seconds = Key(section, "PSEC"), frames = Key(section, "PFRAME");
  if (!minutes || !seconds || !frames) return std::nullopt;
  return (*minutes * 60 + *seconds) * 75 + *frames - kMsfZero;
}

bool ValidSector(std::int64_t value) { return value >= 0 && value < (std::int64_t{1} << 31); }

}  // namespace

int ReadCloneCd(std::string_view text, std::int64_t image_bytes, DiscTable& disc) {
  std::map<std::string, Section> sections;
  std::string current;
  bool clone_cd = false;
  for (std::string_view line : SheetLines(text)) {
    if (line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return kUnknownMedium;
      current = AsciiUpper(std::string(Trim(line.substr(1, line.size() - 2))));
      if (current == "CLONECD") clone_cd = true;
      sections[current];
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || current.empty()) return kUnknownMedium;
    sections[current][AsciiUpper(std::string(Trim(line.substr(0, equals))))] = std::string(Trim(line.substr(equals + 1)));
  }
  if (!clone_cd) return kUnknownMedium;

  std::map<std::int64_t, int> track_sessions;
  std::map<std::int64_t, std::int64_t> lead_outs;  // by session
  for (const auto& [name, section] : sections) {
    if (name.rfind("ENTRY ", 0) != 0) continue;
    const auto point = Key(section, "POINT");
    const auto session = Key(section, "SESSION").value_or(1);
    if (!point || session < 1 || session > 99) return kUnknownMedium;
    if (*point >= 1 && *point <= 99) track_sessions[*point] = static_cast<int>(session);
    if (*point == kLeadOutPoint) {
      const auto address = EntryAddress(section);
      if (!address || !ValidSector(*address)) return kUnknownMedium;
      lead_outs[session] = *address;
    }
  }

  DiscTable table;
  for (const auto& [name, section] : sections) {
    if (name.rfind("TRACK ", 0) != 0) continue;
    const auto number = Number(name.substr(6));
    const auto mode = Key(section, "MODE");
    const auto start = Key(section, "INDEX 1");
    if (!number || *number < 1 || *number > 99 || !mode || !start || !ValidSector(*start)) return kUnknownMedium;
    const auto session = track_sessions.find(*number);
    table.tracks.push_back({static_cast<int>(*number), *mode == 0, static_cast<std::int32_t>(*start), 0,
                            session == track_sessions.end() ? 1 : session->second});
  }
  // The sections come sorted by name, "TRACK 10" before "TRACK 2".
  std::sort(table.tracks.begin(), table.tracks.end(),
            [](const DiscTrack& a, const DiscTrack& b) { return a.number < b.number; });

  // The .img holds every sector of every session, without the lead-outs and
  // lead-ins between them.
  const std::int64_t image_sectors = image_bytes / kRawSectorBytes;
  std::int64_t lead_out = image_sectors;
  if (!lead_outs.empty()) {
    lead_out = lead_outs.rbegin()->second;
    const auto gaps = static_cast<std::int64_t>(lead_outs.size() - 1) * kSessionGapSectors;
    if (image_sectors < lead_out - gaps) return kUnknownMedium;
    for (const auto& [session, address] : lead_outs) {
      if (session == lead_outs.rbegin()->first) break;
      if (table.session_lead_outs.size() < static_cast<std::size_t>(session)) {
        table.session_lead_outs.resize(static_cast<std::size_t>(session), 0);
      }
      table.session_lead_outs[static_cast<std::size_t>(session - 1)] = static_cast<std::int32_t>(address);
    }
  }
  if (!ValidSector(lead_out)) return kUnknownMedium;
  table.lead_out = static_cast<std::int32_t>(lead_out);
  if (const int code = FinishDiscTable(table)) return code;
  disc = std::move(table);
  return 0;
}

}  // namespace dubsort
