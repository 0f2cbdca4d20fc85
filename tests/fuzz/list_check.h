#pragma once

// The invariants every list reader keeps, whatever its bytes: a refusal is
// 72 with one line of reason (its line number, where it has one, a line of
// the text) and no entries; otherwise at most 99 entries, each length
// within 0 to 2^31 hundredths, each title and artist one trimmed line with
// no blanks run together.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/list_fields.h"
#include "formats/playlist.h"
#include "fuzz_check.h"
#include "program/failures.h"

inline bool OneTidyLine(const std::string& text) {
  if (text.empty()) return true;
  if (text.front() == ' ' || text.back() == ' ') return false;
  if (text.find("  ") != std::string::npos) return false;
  return text.find_first_of("\t\r\n") == std::string::npos;
}

inline void CheckListResult(std::string_view text, const dubsort::Refusal& refusal,
                            const std::vector<dubsort::PlaylistEntry>& entries) {
  if (refusal) {
    FUZZ_CHECK(refusal.code == dubsort::kUnknownMedium);
    FUZZ_CHECK(!refusal.text.empty() && refusal.text.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(entries.empty());
    const std::size_t digits = refusal.text.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && refusal.text.compare(digits, 2, ": ") == 0) {
      const long line = std::stol(refusal.text.substr(0, digits));
      const long lines = 1 + std::count(text.begin(), text.end(), '\n') + std::count(text.begin(), text.end(), '\r');
      FUZZ_CHECK(line >= 1 && line <= lines);
    }
    return;
  }
  FUZZ_CHECK(entries.size() <= dubsort::kMostPlaylistEntries);
  for (const dubsort::PlaylistEntry& entry : entries) {
    FUZZ_CHECK(!entry.hundredths || (*entry.hundredths >= 0 && *entry.hundredths <= dubsort::kLongestListLength));
    FUZZ_CHECK(OneTidyLine(entry.title) && OneTidyLine(entry.artist));
  }
}

inline bool SameEntries(const std::vector<dubsort::PlaylistEntry>& a, const std::vector<dubsort::PlaylistEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.path == y.path && x.url == y.url && x.hundredths == y.hundredths && x.title == y.title &&
           x.artist == y.artist && x.line == y.line;
  });
}

inline bool SameResult(const dubsort::Refusal& a, const std::vector<dubsort::PlaylistEntry>& a_entries,
                       const dubsort::Refusal& b, const std::vector<dubsort::PlaylistEntry>& b_entries) {
  return a.code == b.code && a.text == b.text && SameEntries(a_entries, b_entries);
}
