// CSV exports of streaming playlists: whole files read, then whole files
// refused, each with its reason.
#include "formats/csv_playlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_entries.h"

namespace dubsort::testing {
namespace {

// An expected entry reads length|artist|title|, the length in hundredths of a second, or "-" where
// the row gives none: 3:45 is 225 seconds, so 22500.
TEST(ParseCsvPlaylist, WellFormedExports) {
  // Milliseconds are rounded to hundredths, and the two halves tested here go to the even
  // neighbour: 61005 is 6100.5 and gives 6100, 1015 is 101.5 and gives 102. Columns are found by
  // their header names, so their order is free and the first of two title or length columns
  // counts. A title is split at " - " only while the artist is empty. A line end inside quotes
  // becomes a blank in the title.
  const ReadCase cases[] = {
      {"an exporter's columns, quoted, CR LF",
       "\"Track URI\",\"Track Name\",\"Artist Name(s)\",\"Album Name\",\"Track Duration (ms)\",\"Popularity\"\r\n"
       "\"spotify:track:1\",\"One\",\"A Band\",\"Album\",\"215000\",\"50\"\r\n"
       "\"spotify:track:2\",\"Two, with a comma\",\"B, C\",\"Album\",\"61005\",\"7\"\r\n",
       {"21500|A Band|One|", "6100|B, C|Two, with a comma|"}},
      {"a byte order mark, names in any case, m:ss and h:mm:ss",
       "\xEF\xBB\xBFtitle,ARTIST,length\nOne,A,3:45\nTwo,B,1:02:03\nThree,C,1015\n",
       {"22500|A|One|", "372300|B|Two|", "102|C|Three|"}},
      {"one title field: ARTIST - TITLE split", "Title,Duration\nA Band - One,215000\nJust a title,1000\n",
       {"21500|A Band|One|", "100||Just a title|"}},
      {"an empty artist: the title split", "Track Name,Artist Name(s),Track Duration (ms)\nA - B,,1000\n",
       {"100|A|B|"}},
      {"a line end and quotes inside a quoted field",
       "Title,Length\n\"Two\r\nLines\",3:00\n\"The \"\"Best\"\"\",1:00\n\"\",0:01\n",
       {"18000||Two Lines|", "6000||The \"Best\"|", "100|||"}},
      {"blanks around fields", "Title , Length\n  \"One\"  ,  3:00 \n\tTwo\t,\t4:00\t\n", {"18000||One|", "24000||Two|"}},
      {"blank rows skipped, wherever they are", "\n\n,,\nTitle,Length\n\n,\nOne,3:00\n \t, \n", {"18000||One|"}},
      {"a short row: its missing fields empty", "Title,Artist,Length\nOne\nTwo,B\n", {"-||One|", "-|B|Two|"}},
      {"an empty length: no length", "Title,Length\nOne,\nTwo,\"\"\nThree,  \n", {"-||One|", "-||Two|", "-||Three|"}},
      {"the first column of a kind", "Title,Track Name,Length,Duration\nA,B,1000,2000\n", {"100||A|"}},
      {"other columns passed over, a longer row too", "Album,Length,Title\nX,1000,T,extra,\"more\"\n", {"100||T|"}},
      {"no title column", "Length\n3:00\n", {"18000|||"}},
      {"a header alone", "Title,Length\n", {}},
      {"no line end at the end", "Title,Length\nOne,3:00", {"18000||One|"}},
      {"CR alone ends a row", "Title,Length\rOne,3:00\rTwo,4:00", {"18000||One|", "24000||Two|"}},
      {"a quote inside a plain field is its own", "Title,Length\nSay \"hi\",1:00\n", {"6000||Say \"hi\"|"}},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run shows each case that fails.
  for (const ReadCase& c : cases) EXPECT_EQ(EntriesRead(ParseCsvPlaylist, c.text), c.entries) << c.name;
}

TEST(ParseCsvPlaylist, RefusedExportsSayWhy) {
  const RefusedCase cases[] = {
      {"", "72: the file has no header row"},
      {"\xEF\xBB\xBF\r\n\r\n,,\n", "72: the file has no header row"},
      {"Title,Artist\nOne,A\n", "72: 1: the header names no length column (\"Track Duration (ms)\", \"Duration\" or "
                                "\"Length\")"},
      {"\n\nTrack Name,Time\n", "72: 3: the header names no length column (\"Track Duration (ms)\", \"Duration\" or "
                                "\"Length\")"},
      {"Title,Length\nOne,abc\n", "72: 2: the length \"abc\" is neither m:ss nor milliseconds"},
      {"Title,Length\nOne,215000.5\n", "72: 2: the length \"215000.5\" is neither m:ss nor milliseconds"},
      {"Title,Length\r\nOne,3:00\r\nTwo,-5\r\n", "72: 3: the length \"-5\" is neither m:ss nor milliseconds"},
      {"Title,Length\nOne,3:75\n", "72: 2: the length \"3:75\" has more than 59 seconds"},
      {"Title,Length\nOne,1:60:00\n", "72: 2: the length \"1:60:00\" has more than 59 minutes"},
      {"Title,Length\nOne,3:5\n", "72: 2: the length \"3:5\" needs two digits of seconds"},
      {"Title,Length\nOne,21474836486\n", "72: 2: the length \"21474836486\" is longer than any track"},
      {"Title,Length\nOne,\"1\n2\"\n", "72: 2: the length \"1?2\" is neither m:ss nor milliseconds"},
      // The line a row starts on, after a field over several lines.
      {"Title,Length\n\"A\nB\",abc\n", "72: 2: the length \"abc\" is neither m:ss nor milliseconds"},
      {"Title,Length\n\"A\r\nB\",3:00\nC,xyz\n", "72: 4: the length \"xyz\" is neither m:ss nor milliseconds"},
      // Quotes
      {"Title,Length\nOne,3:00\n\"Two\n,3:00\n", "72: 3: a quoted field that is never closed"},
      {"Title,Length\nOne,\"3:00", "72: 2: a quoted field that is never closed"},
      {"Title,Length\n\"One\"x,3:00\n", "72: 2: text after the closing quote of a field"},
      {"Title,Length\n\"One\n\"x,3:00\n", "72: 3: text after the closing quote of a field"},
      {"\"Title\"x,Length\n", "72: 1: text after the closing quote of a field"},
  };
  // These cases have no name, so the text itself identifies a failure.
  for (const RefusedCase& c : cases) EXPECT_EQ(RefusalOf(ParseCsvPlaylist, c.text), c.reason) << c.text;
}

TEST(ParseCsvPlaylist, StopsAt99Rows) {
  std::string text = "Title,Length\n";
  // Row n has the title n, so the last title read tells where reading stopped.
  for (int n = 1; n <= 150; ++n) text += std::to_string(n) + ",1:00\n";
  // The first of these rows has a bad length and the second an open quote. Either would refuse the
  // whole file, so getting entries at all shows that the reader stopped before them.
  text += "bad,bad\n\"never closed\n";  // never read
  const std::vector<std::string> entries = EntriesRead(ParseCsvPlaylist, text);
  // An assertion, because back() on an empty list is undefined. The header does not count towards
  // the 99.
  ASSERT_EQ(entries.size(), 99u);
  EXPECT_EQ(entries.back(), "6000||99|");
}

TEST(ParseCsvPlaylist, AMillionFieldsInARow) {
  // Held one at a time: a row of commas costs no memory of its own.
  const std::string text = "Title,Length\nOne,1:00" + std::string(1000000, ',') + "\nTwo,2:00\n";
  EXPECT_EQ(EntriesRead(ParseCsvPlaylist, text), (std::vector<std::string>{"6000||One|", "12000||Two|"}));
}

}  // namespace
}  // namespace dubsort::testing
