// Text tracklists: lines as people copy or type them, whole lists, and the
// lines that refuse a list, each with its reason.
#include "formats/tracklist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_entries.h"

namespace dubsort::testing {
namespace {

TEST(ParseTracklist, OneLineEach) {
  struct Case {
    const char* line;
    // The text holds the length in hundredths of a second, the artist, the title and a last field
    // that is empty in these cases: 3:45 is 225 * 100 = 22500.
    const char* entry;  // EntryText, or nullptr for a line skipped
  };
  // The length has to be a word of its own at either end of the line, and the end is tried first.
  // A leading number is dropped as a position when a dot, bracket, dash or tab sets it off or when
  // it starts with a zero, while a bare 10 or 99 stays in the title. A1 and B12 are positions too,
  // but A123 and U2 are not.
  const Case cases[] = {
      // Where the length is
      {"3:45 Title", "22500||Title|"},
      {"Title 3:45", "22500||Title|"},
      {"Title (3:45)", "22500||Title|"},
      {"Title [1:02:03]", "372300||Title|"},
      {"75:00 A Long One", "450000||A Long One|"},
      {"1:00 Title 2:00", "12000||1:00 Title|"},  // the end first
      {"3:99 Title 1:00", "6000||3:99 Title|"},   // only the length word is read
      {"3:45", "22500|||"},
      // Positions dropped
      {"1. Title 3:45", "22500||Title|"},
      {"12) Title 3:45", "22500||Title|"},
      {"A1 Title 3:45", "22500||Title|"},
      {"B12. Title 3:45", "22500||Title|"},
      {"H2 Title 3:45", "22500||Title|"},
      {"01 Title 3:45", "22500||Title|"},
      {"01 - Title - 3:45", "22500||Title|"},
      {"1 - Title 3:45", "22500||Title|"},
      {"1\tTitle\t3:45", "22500||Title|"},
      {"A1\t\tTitle\t3:45", "22500||Title|"},
      {"1. 3:45 Title", "22500||Title|"},
      // Not positions
      {"10 Title 3:45", "22500||10 Title|"},
      {"99 Luftballons 3:52", "23200||99 Luftballons|"},
      {"U2 - One 4:36", "27600|U2|One|"},
      {"A123 Title 1:00", "6000||A123 Title|"},
      {"1.5 Title 1:00", "6000||1.5 Title|"},
      // Separators dropped, artists split
      {"3:45 - Title", "22500||Title|"},
      {"Title | 3:45", "22500||Title|"},
      {"Title \xE2\x80\x94 3:45", "22500||Title|"},
      {"Title \xE2\x80\x93 3:45", "22500||Title|"},
      {"01 - Artist - Title - 3:45", "22500|Artist|Title|"},
      {"A1\tArtist \xE2\x80\x93 Title\t3:45", "22500||Artist \xE2\x80\x93 Title|"},  // only " - " splits
      {"Title -- 3:45", "22500||Title --|"},
      {"Title   with \t blanks    3:45", "22500||Title with blanks|"},
      // Skipped
      {"Side A", nullptr},
      {"Tracklist:", nullptr},
      {"Title-3:45", nullptr},      // the length is no word of its own
      {"Title 3:45.5", nullptr},
      {"Title (3:45", nullptr},
      {"1.", nullptr},
      {"A1", nullptr},
      {"   ", nullptr},
  };
  for (const Case& c : cases) {
    // A skipped line gives an empty list and no error, unlike the refused lines further down.
    EXPECT_EQ(EntriesRead(ParseTracklist, c.line),
              c.entry ? std::vector<std::string>{c.entry} : std::vector<std::string>{})
        << c.line;
  }
}

TEST(ParseTracklist, AWholeListFromARecordsPage) {
  // The mark in front and the Side lines yield no entries. The position goes before the artist is
  // split off, so "B1 Guest - Duet" gives Guest and not B1 Guest.
  const std::string text =
      "\xEF\xBB\xBF"
      "Side A\r\n"
      "A1 The Opener 3:45\r\n"
      "A2 Second Song (4:10)\r\n"
      "\r\n"
      "Side B\r\n"
      "B1 Guest - Duet 5:00\r\n"
      "B2 The Long Closer 12:34\r\n";
  EXPECT_EQ(EntriesRead(ParseTracklist, text), (std::vector<std::string>{"22500||The Opener|", "25000||Second Song|",
                                                            "30000|Guest|Duet|", "75400||The Long Closer|"}));
}

TEST(ParseTracklist, RefusedListsSayWhere) {
  const RefusedCase cases[] = {
      {"Title 3:75", "72: 1: the length \"3:75\" has more than 59 seconds"},
      {"Side A\n\nTitle (1:60:00)", "72: 3: the length \"1:60:00\" has more than 59 minutes"},
      {"3:5 Title", "72: 1: the length \"3:5\" needs two digits of seconds"},
      {"[1:5:00] Title", "72: 1: the length \"1:5:00\" needs two digits of minutes"},
      {"Title 357913:57", "72: 1: the length \"357913:57\" is longer than any track"},
      {"A 1:00\r\nB 2:00\r\n\r\nC 3:99", "72: 4: the length \"3:99\" has more than 59 seconds"},
      {"A 1:00\rB 2:00\r\rC 3:99\r", "72: 4: the length \"3:99\" has more than 59 seconds"},
      {"3:99 Title", "72: 1: the length \"3:99\" has more than 59 seconds"},
  };
  for (const RefusedCase& c : cases) EXPECT_EQ(RefusalOf(ParseTracklist, c.text), c.reason) << c.text;
}

TEST(ParseTracklist, StopsAt99Tracks) {
  std::string text;
  for (int n = 1; n <= 150; ++n) text += std::to_string(n) + ". Song " + std::to_string(n) + " 1:00\n";
  // This line would refuse the list if reading went on past the 99th entry, so it proves that the
  // rest is left alone and not merely cut off afterwards.
  text += "Bad 3:99\n";  // never read
  const std::vector<std::string> entries = EntriesRead(ParseTracklist, text);
  // Has to hold before back() is called, which an empty vector does not allow.
  ASSERT_EQ(entries.size(), 99u);
  EXPECT_EQ(entries.back(), "6000||Song 99|");
}

}  // namespace
}  // namespace dubsort::testing
