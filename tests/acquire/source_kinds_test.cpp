/*
 * Checks the table of source kinds in three ways: files are matched to a kind by their suffix,
 * each entry is consistent with its shape, and the README and the manual page list the same kinds
 * as the table. For the documents, Lines reads a file, TableRows cuts out one table, TblRows joins
 * the manual's multi-line cells, and ExpectTheKinds compares the rows with SourceKinds() in both
 * directions. A kind added to the table therefore needs a row in both documents.
 */
#include "acquire/places/source_kinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dubsort::testing {
namespace {

std::string KindName(std::string_view file) {
  const SourceKind* kind = KindOfFile(file);
  return kind ? std::string(kind->name) : "(none)";
}

// The suffix must come last and have a name before it: "m3u" and ".cue" match nothing, nor does
// "album.cue.bak".
TEST(SourceKinds, AFileIsKnownByItsSuffixInAnyCase) {
  EXPECT_EQ(KindName("mix.m3u"), "M3U playlist");
  EXPECT_EQ(KindName("/x/A.M3U8"), "M3U playlist");
  EXPECT_EQ(KindName("list.PLS"), "PLS playlist");
  EXPECT_EQ(KindName("Album.Cue"), "cue sheet");
  EXPECT_EQ(KindName("album.toc"), "cdrdao table of contents");
  EXPECT_EQ(KindName("disc.ccd"), "CloneCD image");
  EXPECT_EQ(KindName("album.flac"), "FLAC with a cue sheet");
  EXPECT_EQ(KindName("disc.NRG"), "Nero image");
  EXPECT_EQ(KindName("m3u"), "(none)");
  EXPECT_EQ(KindName(".cue"), "(none)");
  EXPECT_EQ(KindName("disc.iso"), "(none)");
  EXPECT_EQ(KindName("album.cue.bak"), "(none)");
}

TEST(SourceKinds, EveryShapeHasWhatItIsRecognisedBy) {
  for (const SourceKind& kind : SourceKinds()) {
    // Comparing the two conditions tests both directions: a file kind without a first suffix
    // fails, and so does another kind that has one.
    EXPECT_EQ(kind.shape == PlaceShape::kFile, !kind.suffixes[0].empty()) << kind.name;
    EXPECT_EQ(kind.shape == PlaceShape::kFolder, kind.holds != nullptr) << kind.name;
    EXPECT_NE(kind.open, nullptr) << kind.name;
  }
}

std::vector<std::string> Lines(const std::string& file) {
  // A file that cannot be opened gives no lines, which the tests' checks on the number of rows
  // then report.
  std::ifstream in(std::string(DUBSORT_SOURCE_DIR) + "/" + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows of the table whose first line is `header`, up to the line `end`.
std::vector<std::string> TableRows(const std::vector<std::string>& lines, const std::string& header,
                                   const std::string& end) {
  std::vector<std::string> rows;
  bool in_table = false;
  for (const std::string& line : lines) {
    // The order of the three tests keeps both the header and the end line out of the result.
    if (in_table && line == end) break;
    if (in_table) rows.push_back(line);
    if (line.starts_with(header)) in_table = true;
  }
  return rows;
}

// Every kind of the table is documented in a row of its own that names its
// suffixes, and the documents name no other kind.
void ExpectTheKinds(const std::vector<std::string>& rows, char separator, std::size_t first_column) {
  std::set<std::string> documented;
  for (const std::string& row : rows) {
    // For "| cue sheet | ..." with first column 2, the next bar is at 12, so ten characters are
    // taken and the trailing blank is dropped. A row shorter than first_column would make substr
    // throw.
    std::string name = row.substr(first_column, row.find(separator, first_column) - first_column);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    documented.insert(name);
    const SourceKind* kind = nullptr;
    for (const SourceKind& each : SourceKinds()) {
      if (each.name == name) kind = &each;
    }
    // Leaves this function at once, so the null kind is not used below.
    ASSERT_NE(kind, nullptr) << "documented, but no kind of the table: " << name;
    // An empty suffix is found in any row, so unused entries of the list pass.
    for (std::string_view suffix : kind->suffixes) {
      EXPECT_NE(row.find(suffix), std::string::npos) << name << " does not mention " << suffix;
    }
  }
  for (const SourceKind& kind : SourceKinds()) {
    EXPECT_EQ(documented.count(std::string(kind.name)), 1u) << "not documented: " << kind.name;
  }
}

TEST(SourceKinds, TheReadmeNamesExactlyTheKindsOfTheTable) {
  const std::vector<std::string> rows = TableRows(Lines("README.md"), "| Kind | Example |", "");
  ASSERT_GT(rows.size(), 1u);
  ExpectTheKinds({rows.begin() + 1, rows.end()}, '|', 2);  // after the |---| line
}

// A table's rows as tbl reads them: a cell "T{" goes on, over lines, up to
// the line that starts with "T}".
std::vector<std::string> TblRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  bool in_block = false;
  for (const std::string& line : lines) {
    if (in_block) {
      // Updated first, so that the line starting with "T}" adds just what follows those two
      // characters. That rest may open another block, which the test after the branches catches.
      in_block = !line.starts_with("T}");
      std::string& row = rows.back();
      if (!in_block) row += line.substr(2);
      else row += (row.empty() || row.ends_with('\t') ? "" : " ") + line;
    } else {
      rows.push_back(line);
    }
    if (rows.back().ends_with("T{")) {
      rows.back().resize(rows.back().size() - 2);
      in_block = true;
    }
  }
  return rows;
}

// Rows here have no leading bar, so names start at column 0 and end at the first tab.
TEST(SourceKinds, TheManualNamesExactlyTheKindsOfTheTable) {
  const std::vector<std::string> rows = TblRows(TableRows(Lines("dubsort.1"), "Kind\tExample\t", ".TE"));
  ASSERT_FALSE(rows.empty());
  ExpectTheKinds(rows, '\t', 0);
}

}  // namespace
}  // namespace dubsort::testing
