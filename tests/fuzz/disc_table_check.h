#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "formats/disc_table.h"
#include "formats/disc_layout.h"
#include "fuzz_check.h"
#include "program/failures.h"

// What every table a disc reader gives holds: 1..99 tracks numbered
// upwards, starts increasing, every length above 0 and ending at the next
// start (or at a session's end before a later session, or at the lead-out).
inline void CheckDiscTable(const dubsort::DiscTable& disc) {
  FUZZ_CHECK(!disc.tracks.empty() && disc.tracks.size() <= 99);
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const dubsort::DiscTrack& track = disc.tracks[i];
    FUZZ_CHECK(track.number >= 1 && track.number <= 99);
    FUZZ_CHECK(track.start >= 0 && track.length > 0);
    const std::int64_t end = std::int64_t{track.start} + track.length;
    if (i + 1 < disc.tracks.size()) {
      const dubsort::DiscTrack& next = disc.tracks[i + 1];
      FUZZ_CHECK(next.number > track.number && next.session >= track.session);
      FUZZ_CHECK(next.session > track.session ? end <= next.start : end == next.start);
    } else {
      FUZZ_CHECK(end == disc.lead_out);
    }
  }
}

// What every refusal of a sheet of `bytes` holds: 72 and a reason no longer
// than a few names cut short; one at a line names a line the text has
// (counting each CR and LF byte as a line end is an upper bound whatever
// the encoding).
inline void CheckSheetRefusal(const dubsort::Refusal& refusal, std::string_view bytes) {
  FUZZ_CHECK(refusal.code == 72);
  FUZZ_CHECK(!refusal.text.empty() && refusal.text.size() <= 1024);
  const std::size_t digits = refusal.text.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || refusal.text[digits] != ':' || digits > 9) return;
  const long line = std::stol(refusal.text.substr(0, digits));
  const auto line_ends = std::count(bytes.begin(), bytes.end(), '\n') + std::count(bytes.begin(), bytes.end(), '\r');
  FUZZ_CHECK(line >= 1 && line <= line_ends + 1);
}

// A sheet reader's result: a table that holds, or a refusal that does.
inline void CheckSheetReading(const dubsort::Refusal& refusal, const dubsort::DiscTable& disc, std::string_view bytes) {
  if (refusal) {
    CheckSheetRefusal(refusal, bytes);
  } else {
    FUZZ_CHECK(refusal.text.empty());
    CheckDiscTable(disc);
  }
}

// A measure for the files a fuzzed image names: sizes made from the name's
// bytes, so that the input chooses them; a name starting with "x" is
// missing (without a reason, which the reader then gives).
inline dubsort::FileMeasure FuzzMeasure() {
  return [](const std::string& name, dubsort::FileKind kind, std::int64_t& size) {
    if (!name.empty() && name[0] == 'x') return dubsort::Refuse(75);
    std::uint64_t hash = 0;
    for (char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    const auto value = static_cast<std::int64_t>(hash % 400000);
    size = kind == dubsort::FileKind::kBinary ? value * 2352 + (value % 7) * 100 : value;
    return dubsort::Refusal{};
  };
}
