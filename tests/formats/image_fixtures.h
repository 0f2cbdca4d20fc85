#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "formats/disc_table.h"
#include "formats/disc_layout.h"
#include "program/failures.h"
#include "text_fixtures.h"

namespace dubsort::testing {

// CD frames of mm:ss:ff.
constexpr std::int64_t Msf(int minutes, int seconds, int frames) { return (minutes * 60 + seconds) * 75 + frames; }

// The files an image names, kept in memory: each a kind and a size (bytes
// for a binary file, CD frames for an audio one). A file asked for as the
// wrong kind cannot be read (72), a missing one is 75, each refusal naming
// the file as the host's measure does.
struct MemoryFiles {
  struct File {
    FileKind kind;
    std::int64_t size;
  };
  std::map<std::string, File> files;
  std::vector<std::string> asked;

  FileMeasure Measure() {
    return [this](const std::string& name, FileKind kind, std::int64_t& size) {
      asked.push_back(name);
      const auto found = files.find(name);
      if (found == files.end()) return Refuse(75, name + ": not found beside the sheet");
      if (found->second.kind != kind) return Refuse(72, name + ": no decoder reads it");
      size = found->second.size;
      return Refusal{};
    };
  }
};

inline MemoryFiles::File Binary(std::int64_t sectors) { return {FileKind::kBinary, sectors * kRawSectorBytes}; }
inline MemoryFiles::File Audio(std::int64_t frames) { return {FileKind::kAudio, frames}; }

// The lengths of a table's tracks, for comparing with a list.
inline std::vector<std::int64_t> Lengths(const DiscTable& disc) {
  std::vector<std::int64_t> lengths;
  for (const DiscTrack& track : disc.tracks) lengths.push_back(track.length);
  return lengths;
}

inline std::vector<std::int64_t> Starts(const DiscTable& disc) {
  std::vector<std::int64_t> starts;
  for (const DiscTrack& track : disc.tracks) starts.push_back(track.start);
  return starts;
}

// A sheet, the files it names and the table it must give.
struct LayoutCase {
  const char* what;
  std::string sheet;
  std::map<std::string, MemoryFiles::File> files;
  std::vector<std::int64_t> starts;
  std::vector<std::int64_t> lengths;
};

using SheetReader = Refusal (*)(std::string_view, const FileMeasure&, DiscTable&);

// A refusal as "code: text", so that a failed comparison shows both.
inline std::string Shown(const Refusal& refusal) { return std::to_string(refusal.code) + ": " + refusal.text; }

inline void ExpectLayout(SheetReader read, const LayoutCase& c) {
  SCOPED_TRACE(c.what);
  MemoryFiles files{c.files, {}};
  DiscTable disc;
  ASSERT_EQ(Shown(read(c.sheet, files.Measure(), disc)), "0: ");
  EXPECT_EQ(Starts(disc), c.starts);
  EXPECT_EQ(Lengths(disc), c.lengths);
}

// A sheet that is refused, the files it names, and the reason, after the
// code 72 every refusal of a sheet has.
struct RefusalCase {
  const char* what;
  std::string sheet;
  std::string reason;
  std::map<std::string, MemoryFiles::File> files = {};
};

inline void ExpectRefusal(SheetReader read, const RefusalCase& c) {
  SCOPED_TRACE(c.what);
  MemoryFiles files{c.files, {}};
  DiscTable disc;
  EXPECT_EQ(Shown(read(c.sheet, files.Measure(), disc)), "72: " + c.reason);
}

}  // namespace dubsort::testing
