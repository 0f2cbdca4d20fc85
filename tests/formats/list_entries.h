#pragma once

#include <string>
#include <vector>

#include "formats/playlist.h"
#include "program/failures.h"

namespace dubsort::testing {

// An entry as one line a table can hold: "hundredths|artist|title|path",
// "-" for no length and "url:" before a URL.
inline std::string EntryText(const PlaylistEntry& entry) {
  return (entry.hundredths ? std::to_string(*entry.hundredths) : "-") + "|" + entry.artist + "|" + entry.title + "|" +
         (entry.url ? "url:" : "") + entry.path;
}

inline std::vector<std::string> EntryTexts(const std::vector<PlaylistEntry>& entries) {
  std::vector<std::string> texts;
  for (const PlaylistEntry& entry : entries) texts.push_back(EntryText(entry));
  return texts;
}

// A refusal as "code: text", so that a table row shows both.
inline std::string RefusalText(const Refusal& refusal) { return std::to_string(refusal.code) + ": " + refusal.text; }

}  // namespace dubsort::testing
