#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

// A row of a table of lists read: what it shows, the text, the EntryTexts.
struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::string> entries;
};

// A row of a table of lists refused: the text, its RefusalText.
struct RefusedCase {
  std::string text;
  const char* reason;
};

using ListParser = Refusal (*)(std::string_view text, std::vector<PlaylistEntry>& entries);

// The entries `parse` reads from `text`, as EntryTexts; a refusal fails the test.
inline std::vector<std::string> EntriesRead(ListParser parse, std::string_view text) {
  std::vector<PlaylistEntry> entries;
  const Refusal refusal = parse(text, entries);
  EXPECT_FALSE(refusal) << RefusalText(refusal);
  return EntryTexts(entries);
}

// The refusal of `text` as RefusalText, "" where it is read. A list
// refused leaves no entries behind, whatever was in them before.
inline std::string RefusalOf(ListParser parse, std::string_view text) {
  std::vector<PlaylistEntry> entries{PlaylistEntry{}};
  const Refusal refusal = parse(text, entries);
  if (!refusal) return "";
  EXPECT_TRUE(entries.empty());
  return RefusalText(refusal);
}

}  // namespace dubsort::testing
