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

namespace dubsort::testing {

// CD frames of mm:ss:ff.
constexpr std::int64_t Msf(int minutes, int seconds, int frames) { return (minutes * 60 + seconds) * 75 + frames; }

// The files an image names, kept in memory: each a kind and a size (bytes
// for a binary file, CD frames for an audio one). A file asked for as the
// wrong kind cannot be read (72), a missing one is 75.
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
      if (found == files.end()) return 75;
      if (found->second.kind != kind) return 72;
      size = found->second.size;
      return 0;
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

using SheetReader = int (*)(std::string_view, const FileMeasure&, DiscTable&);

inline void ExpectLayout(SheetReader read, const LayoutCase& c) {
  SCOPED_TRACE(c.what);
  MemoryFiles files{c.files, {}};
  DiscTable disc;
  ASSERT_EQ(read(c.sheet, files.Measure(), disc), 0);
  EXPECT_EQ(Starts(disc), c.starts);
  EXPECT_EQ(Lengths(disc), c.lengths);
}

}  // namespace dubsort::testing
